/*
 * Limits starts by keeping the time of each admitted one and counting those still inside the
 * window. `attempt` wraps the same check in a spawned task, and both routes share one State. That
 * State holds a plain pointer to the executor, which therefore has to outlive it.
 */
#include "app/voice/realtime/retry_rate_limiter.h"

#include <algorithm>

namespace zorb::voice {

namespace {
// Taking `fn` by value keeps it in the coroutine frame until the body runs.
runtime::Task<void> runOnce(runtime::UniqueFunction<void()> fn) {
  fn();
  co_return;
}
}  // namespace

RetryRateLimiter::RetryRateLimiter(runtime::Executor& executor, runtime::Clock::Duration window, int maxRetries)
    : state_(std::make_shared<State>(State{&executor, window, std::max(maxRetries, 1), {}})) {}

RetryRateLimiter::Operation RetryRateLimiter::operation(runtime::UniqueFunction<void()> fn) {
  // The call moves `fn` out, so an operation can be started only once.
  return [fn = std::move(fn)]() mutable { return runOnce(std::move(fn)); };
}

bool RetryRateLimiter::State::tryStart(Operation operation) {
  const runtime::Clock::TimePoint now = executor->clock().now();
  // With a 60 second window, a start at 0 s still counts at 59 s and is dropped at exactly 60 s.
  std::erase_if(starts, [&](runtime::Clock::TimePoint s) { return s + window <= now; });
  const bool admitted = static_cast<int>(starts.size()) < maxRetries;
  // A refusal records nothing, so repeated refused calls do not lengthen the wait.
  if (!admitted) return false;
  starts.push_back(executor->clock().now());
  runtime::spawnDetached(*executor, operation());
  return true;
}

runtime::Task<bool> RetryRateLimiter::attemptTask(std::shared_ptr<State> state, Operation operation) {
  co_return state->tryStart(std::move(operation));
}

runtime::TaskHandle<bool> RetryRateLimiter::attempt(Operation operation) {
  // The task gets its own reference to the state and does not use `this`, so the limiter may be
  // destroyed before it runs.
  return runtime::spawn(*state_->executor, attemptTask(state_, std::move(operation)));
}

bool RetryRateLimiter::tryStart(Operation operation) { return state_->tryStart(std::move(operation)); }

void RetryRateLimiter::reset() { state_->starts.clear(); }

}  // namespace zorb::voice
