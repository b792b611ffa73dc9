/*
 * Races a subscription to the credentials against a one-shot timer, and the first to complete
 * decides the result. Both handles sit in a shared holder, which the waiting coroutine ends as
 * soon as it resumes. Credentials that are already present skip the race.
 */
#include "app/chat/credentials_wait.h"

#include <memory>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/completion.h"

namespace zorb::chat {

namespace {

// What one wait holds while it is pending: the subscription and the timer.
struct PendingWait {
  runtime::Cancellable subscription;
  runtime::Cancellable timer;
  void end() {
    subscription.cancel();
    timer.cancel();
  }
};

}  // namespace

runtime::Task<Result<void>> waitForCredentials(
    const runtime::CurrentValueSubject<std::optional<session::Credentials>>& credentials, runtime::MainLoop& loop,
    runtime::Clock::Duration limit) {
  if (credentials.value()) co_return Result<void>();
  auto pending = std::make_shared<PendingWait>();
  auto wait = runtime::awaitCompletion<bool>([&credentials, &loop, limit, pending](runtime::Completion<bool> done) {
    pending->timer = loop.scheduleTimer(limit, false, [done] { done(false); });
    pending->subscription = credentials.sink([done](const std::optional<session::Credentials>& value) {
      if (value) done(true);
    });
  });
  auto arrived = co_await wait;
  pending->end();
  // An empty result means the wait was cancelled; false means the timer fired, true that
  // credentials came.
  if (!arrived) co_return Error::cancelled();
  if (!*arrived) co_return Error(kCredentialsWaitDomain, kCredentialsWaitTimeout);
  co_return Result<void>();
}

}  // namespace zorb::chat
