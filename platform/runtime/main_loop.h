// MainLoop: the main thread's run loop, home of all UI and view state.
//
// Everything that touches view state runs here, one job at a time. Other
// threads hand work over with `async`; delays and timers wait on the loop's
// injected clock.
//
// Two ways to drive it:
//  - real time (the app): `run()` blocks the main thread and serves jobs,
//    timers and I/O until `stop()`;
//  - virtual time (tests): built on a VirtualClock, the test calls
//    `advance(dt)` to run everything due within dt, in order of due time, the
//    clock stepping to each job's due time before it runs; `runUntilIdle()`
//    runs what is due now without moving the clock.
//
// Ordering: jobs run in order of due time, and jobs with equal due times in
// posting order, so jobs posted from one thread run in posting order.
//
// Threading: `async`, `asyncAfter`, `scheduleTimer`, `post*`, `stop` and
// `isCurrent` may be called from any thread; `run`, `advance` and
// `runUntilIdle` on the loop's own thread (the one that created it or last
// called `run`).
// Ownership: outlives everything that posts to it directly; jobs still
// pending when it is destroyed are dropped unrun, and the tasks spawned on it
// that have not finished are destroyed with it, on its thread, whatever they
// wait on. Their wake-ups arriving later from other threads are dropped.
//
// Example:
//   VirtualClock clock;
//   MainLoop loop(clock);
//   loop.asyncAfter(100ms, [&] { label.setText("ready"); });
//   loop.advance(100ms);  // the job ran with clock.now() at +100ms
#pragma once

#include <memory>
#include <optional>

#include "platform/runtime/cancellable.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/executor.h"

namespace boost::asio {
class io_context;
}

namespace zorb::runtime {

class MainLoop final : public Executor {
 public:
  using Duration = Clock::Duration;

  // A loop on real time (RealClock::shared() unless given): it waits for
  // its jobs by `clock`, whatever time that reads, as long as real time
  // moves it.
  explicit MainLoop(Clock& clock = RealClock::shared());
  // A loop on virtual time, driven by `advance` and `runUntilIdle`.
  explicit MainLoop(VirtualClock& clock);
  ~MainLoop() override;

  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;

  // Runs `job` on the loop after the jobs already due.
  void async(Job job) { post(std::move(job)); }
  // Runs `job` on the loop once `delay` has passed.
  void asyncAfter(Duration delay, Job job) { postAfter(delay, std::move(job)); }

  // Calls `fn` on the loop every `interval` (or once, when `repeats` is
  // false) until the returned handle is cancelled or dropped. A repeating
  // timer that falls behind skips the missed ticks rather than bunching them.
  // Intervals shorter than 100 microseconds are raised to that. Cancelling
  // takes the pending tick off the queue: the loop no longer wakes for it.
  Cancellable scheduleTimer(Duration interval, bool repeats, UniqueFunction<void()> fn);
  // Calls `fn` on the loop at each frame of a display refreshing
  // `framesPerSecond` times a second (nextFrameTime, clock.h), the first
  // at the next frame, until the handle is cancelled or dropped; frames
  // missed while the loop was busy are skipped. Ticks of every such timer
  // and of the window's display links fall on the same instants, so they
  // share the loop's turns.
  Cancellable scheduleFrames(double framesPerSecond, UniqueFunction<void()> fn);

  // Executor.
  void post(Job job) override;
  void postAfter(Duration delay, Job job) override;
  // Withdrawing takes the job off the queue at once, so the loop neither
  // wakes for it nor counts it; the other jobs keep their order.
  DelayedJob postAfterWithdrawable(Duration delay, Job job) override;
  // As postAfterWithdrawable, due at `due` on the loop's clock (at once
  // when that has passed).
  DelayedJob postAtWithdrawable(Clock::TimePoint due, Job job);
  bool isCurrent() const override;
  Clock& clock() const override;

  // Aborts when called off the loop's thread, in builds with checks on
  // (ZORB_DCHECK, platform/runtime/check.h); does nothing otherwise.
  void assertCurrent() const;

  // Real time: serves jobs and I/O until stop(). Rebinds the loop to the
  // calling thread.
  void run();
  // Real time: run() for `span` of real time, then returns as after
  // stop(). The bound is no job of the loop: it is not among the pending
  // ones (pendingCount, nextDueTime), and it neither turns the loop nor
  // keeps it from going quiet (setQuietObserver), so a run in short slices
  // (a driver's frames) serves the loop as one long run would.
  void runFor(Duration span);
  // Makes run() return after the current job. Safe from any thread and from
  // jobs; pending jobs stay queued for the next run(). Does nothing when the
  // loop is not running.
  void stop();
  // Real time: calls `observer` on the loop after each turn of run() (its
  // first, and each that served jobs), before the loop sleeps again, so
  // that an event source served beside the loop (GLib's main context) looks
  // at what was added to it meanwhile.
  // One observer; null removes it. Loop thread only.
  void setTurnObserver(UniqueFunction<void()> observer);
  // Real time: calls `observer` on the loop when it goes quiet: at the end
  // of a turn that leaves no job due within `interval` (so not between the
  // frames of an animation), when jobs ran since the last call, at most
  // once every `interval` of the loop's clock. It runs inside that
  // turn, before the loop sleeps: no turn of its own, no job, nothing that
  // wakes the loop. For upkeep that suits a pause between bursts of work
  // (handing the memory they freed back to the system). One observer; null
  // removes it. Loop thread only.
  void setQuietObserver(Duration interval, UniqueFunction<void()> observer);

  // Virtual time: runs every job due within `by`, then leaves the clock at
  // now + by. Jobs posted meanwhile run too when due in that window.
  void advance(Duration by);
  // Virtual time: runs every job due now, including those they post.
  void runUntilIdle();

  // Number of jobs and timer ticks waiting, due or not.
  std::size_t pendingCount() const;
  // When the earliest of them falls due on the loop's clock (already past
  // for a job due now), or nothing when none waits. Withdrawn jobs and
  // cancelled timers' ticks are not among them. Any thread; a job posted
  // meanwhile from another thread may come sooner.
  std::optional<Clock::TimePoint> nextDueTime() const;

  // The I/O context whose handlers run on this loop (served by run(), and
  // polled by advance() and runUntilIdle()).
  boost::asio::io_context& ioContext();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace zorb::runtime
