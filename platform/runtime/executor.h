// Executor: somewhere to run work, now or after a delay.
//
// The main loop and the background pool are executors. Coroutine tasks resume
// on the executor they were started on, so code written against this
// interface runs the same on either. Delays are measured on the executor's
// injected clock.
//
// Threading: `post`, `postAfter` and `isCurrent` may be called from any thread.
// Ownership: an executor must outlive every task and job posted to it.
//
// Example:
//   void refreshLater(Executor& executor) {
//     executor.postAfter(std::chrono::seconds(1), [] { refresh(); });
//   }
#pragma once

#include "platform/runtime/clock.h"
#include "platform/runtime/unique_function.h"

namespace zorb::runtime {

class Executor {
 public:
  using Job = UniqueFunction<void()>;

  virtual ~Executor() = default;

  // Runs `job` soon; jobs posted from one thread start in posting order.
  virtual void post(Job job) = 0;
  // Runs `job` once `delay` has passed on clock().
  virtual void postAfter(Clock::Duration delay, Job job) = 0;
  // True when called from a thread this executor runs work on.
  virtual bool isCurrent() const = 0;
  virtual Clock& clock() const = 0;
};

}  // namespace zorb::runtime
