// ThreadPool: a fixed set of background threads for work that must stay off
// the main loop (rendering markdown, decoding images, resampling audio).
//
// Jobs start in posting order (several run at once on different threads).
// Delayed jobs are timed on the main loop's clock and then handed to the
// pool, so they follow virtual time in tests. `postWithReply` runs work here
// and its reply back on the main loop; coroutine tasks use `runOn` instead.
//
// A pool of one thread is a serial queue: its jobs run one at a time in
// posting order, and tasks spawned on it never run at the same time (an
// actor). Give each such queue its own pool.
//
// Threading: every method may be called from any thread, except the
// destructor, which must not run on a pool thread.
// Ownership: owned by the app next to the main loop, which must outlive it.
// `stop` (or destruction, which stops a pool not stopped yet) waits for
// running jobs, drops the queued ones unrun, and destroys the tasks spawned
// on the pool that have not finished. An owner whose parts the jobs touch
// stops the pool before those parts go and keeps the object until after
// them: what is posted to a stopped pool is dropped unrun.
//
// Example:
//   ThreadPool pool(2, loop);
//   pool.postWithReply([text] { return render(text); },
//                      [this](Rendered r) { show(std::move(r)); });
#pragma once

#include <memory>
#include <type_traits>
#include <utility>

#include "platform/runtime/executor.h"
#include "platform/runtime/main_loop.h"

namespace zorb::runtime {

class ThreadPool final : public Executor {
 public:
  ThreadPool(std::size_t threadCount, MainLoop& mainLoop);
  ~ThreadPool() override;

  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Executor.
  void post(Job job) override;
  void postAfter(Clock::Duration delay, Job job) override;
  // Withdrawing takes the job off the main loop's queue while it waits.
  DelayedJob postAfterWithdrawable(Clock::Duration delay, Job job) override;
  bool isCurrent() const override;
  Clock& clock() const override;

  // Takes no more jobs (later posts are dropped unrun, on the poster's
  // thread), waits for the running ones to end, then drops the queued ones
  // and frees the unfinished tasks spawned here. Not from a pool thread; a
  // second call does nothing.
  void stop();

  MainLoop& mainLoop() const { return mainLoop_; }
  std::size_t threadCount() const;

  // Runs `work()` on the pool, then `reply(result)` on the main loop.
  template <class Work, class Reply>
  void postWithReply(Work work, Reply reply) {
    post([this, work = std::move(work), reply = std::move(reply)]() mutable {
      if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
        work();
        mainLoop_.async(std::move(reply));
      } else {
        mainLoop_.async([reply = std::move(reply), result = work()]() mutable { reply(std::move(result)); });
      }
    });
  }

 private:
  struct Shared;
  MainLoop& mainLoop_;
  std::shared_ptr<Shared> shared_;
};

}  // namespace zorb::runtime
