// DelayedJob: a job waiting on an executor's queue for its delay to pass,
// which its poster may take back.
//
// Returned by `Executor::postAfterWithdrawable`. A timeout that lost its race
// or a timer that was cancelled withdraws its job, so that the executor does
// not keep it queued, wake for it and run it to do nothing.
//
// Threading: `withdraw` may be called from any thread, also after the job
// ran or the executor is gone (it then does nothing); the handle itself is
// used by one thread at a time.
// Ownership: dropping the handle leaves the job queued.
//
// Example:
//   DelayedJob timeout = loop.postAfterWithdrawable(5s, [this] { giveUp(); });
//   ...  // the answer came first
//   timeout.withdraw();
#pragma once

#include "platform/runtime/unique_function.h"

namespace zorb::runtime {

class DelayedJob {
 public:
  DelayedJob() = default;
  explicit DelayedJob(UniqueFunction<void()> withdraw) : withdraw_(std::move(withdraw)) {}

  DelayedJob(DelayedJob&&) noexcept = default;
  DelayedJob& operator=(DelayedJob&&) noexcept = default;

  // Takes the job off its executor's queue unless it has started, and drops
  // it unrun on the calling thread; a second call does nothing.
  void withdraw() {
    if (auto action = std::move(withdraw_)) action();
  }

 private:
  UniqueFunction<void()> withdraw_;
};

}  // namespace zorb::runtime
