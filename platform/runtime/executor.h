// Executor: somewhere to run work, now or after a delay.
//
// The main loop and the background pool are executors. Coroutine tasks resume
// on the executor they were started on, so code written against this
// interface runs the same on either. Delays are measured on the executor's
// injected clock.
//
// Threading: `post`, `postAfter` and `isCurrent` may be called from any thread.
// Ownership: whoever posts straight to an executor keeps it alive meanwhile.
// Tasks do not need to: they come back to it through its `link()`, which
// drops what arrives once the executor is going, and the executor frees the
// tasks still waiting when it goes (see executor_link.h).
//
// Example:
//   void refreshLater(Executor& executor) {
//     executor.postAfter(std::chrono::seconds(1), [] { refresh(); });
//   }
#pragma once

#include <memory>

#include "platform/runtime/clock.h"
#include "platform/runtime/delayed_job.h"
#include "platform/runtime/unique_function.h"

namespace zorb::runtime {

class ExecutorLink;

class Executor {
 public:
  using Job = UniqueFunction<void()>;

  Executor();
  // Closes the link and frees stranded tasks if the executor has not done
  // so itself (it should, while it can still take posts).
  virtual ~Executor();

  Executor(const Executor&) = delete;
  Executor& operator=(const Executor&) = delete;

  // Runs `job` soon; jobs posted from one thread start in posting order.
  virtual void post(Job job) = 0;
  // Runs `job` once `delay` has passed on clock().
  virtual void postAfter(Clock::Duration delay, Job job) = 0;
  // As postAfter, and the handle takes the job back while it waits. By
  // default a withdrawn job is dropped at once but its empty turn stays
  // queued until due; executors that can take it off their queue override.
  virtual DelayedJob postAfterWithdrawable(Clock::Duration delay, Job job);
  // True when called from a thread this executor runs work on.
  virtual bool isCurrent() const = 0;
  virtual Clock& clock() const = 0;

  // The way back to this executor from other threads, safe after it is gone.
  const std::shared_ptr<ExecutorLink>& link() const { return link_; }

 protected:
  // For executors' destructors, before anything of theirs is torn down:
  // `closeLink()` at once, so that deliveries from other threads stop
  // reaching the executor; then, when none of its jobs can run any more,
  // `freeStrandedTasks()`, which frees on the calling thread the tasks
  // spawned here that have not finished.
  void closeLink();
  void freeStrandedTasks();

 private:
  std::shared_ptr<ExecutorLink> link_;
};

}  // namespace zorb::runtime
