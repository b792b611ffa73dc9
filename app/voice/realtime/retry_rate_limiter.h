// RetryRateLimiter: admits at most `maxRetries` starts of an operation within
// any sliding `window`, and runs each admitted operation in a task of its
// own. The realtime websocket client passes every reconnect through one
// (60 seconds, 6 starts), so no more than six reconnect attempts begin in a
// minute. A refused start is not run; only the caller awaiting the answer
// learns of the refusal.
//
// Time is the executor clock's monotonic time, so changes of the device's
// time do not matter. A maximum below 1 counts as 1. Starts expire when a
// later call finds them `window` or more in the past; nothing expires on its
// own.
//
// Threading: lives on its executor (the actor's serial executor; the main
// loop for the websocket client): `tryStart` and `reset` run there, `attempt`
// may be called from any thread. Admitted operations run as tasks on the same
// executor, after `tryStart` has returned. Ownership: tasks already started
// by `attempt` keep the limiter's state alive.
//
//   RetryRateLimiter limiter(loop, std::chrono::seconds(60), 6);
//   limiter.attempt(RetryRateLimiter::operation([this] { reconnect(); })).detach();
#pragma once

#include <memory>
#include <vector>

#include "platform/runtime/clock.h"
#include "platform/runtime/executor.h"
#include "platform/runtime/task.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/unique_function.h"

namespace zorb::voice {

class RetryRateLimiter {
 public:
  using Operation = runtime::UniqueFunction<runtime::Task<void>()>;

  RetryRateLimiter(runtime::Executor& executor, runtime::Clock::Duration window, int maxRetries);

  // A task that awaits tryStart with the operation; its value is the answer.
  runtime::TaskHandle<bool> attempt(Operation operation);
  // True when admitted (the operation then starts in a new task).
  bool tryStart(Operation operation);
  // Forgets every recorded start.
  void reset();

  runtime::Clock::Duration window() const { return state_->window; }
  int maxRetries() const { return state_->maxRetries; }
  // The recorded starts, oldest first.
  std::vector<runtime::Clock::TimePoint> starts() const { return state_->starts; }

  // An operation that runs `fn` once when started.
  static Operation operation(runtime::UniqueFunction<void()> fn);

 private:
  struct State {
    runtime::Executor* executor;
    runtime::Clock::Duration window;
    int maxRetries;
    std::vector<runtime::Clock::TimePoint> starts;

    bool tryStart(Operation operation);
  };
  static runtime::Task<bool> attemptTask(std::shared_ptr<State> state, Operation operation);

  std::shared_ptr<State> state_;
};

}  // namespace zorb::voice
