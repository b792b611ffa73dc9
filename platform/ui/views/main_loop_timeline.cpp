/*
 * Turns delays and frame times into due points on the loop's clock; both public schedulers end in
 * scheduleAt, which posts the job and builds its cancel handle.
 */
#include "platform/ui/views/main_loop_timeline.h"

#include <chrono>
#include <memory>

namespace zorb::ui {

MainLoopTimeline::MainLoopTimeline(runtime::MainLoop& loop)
    : loop_(loop), start_(loop.clock().now()) {}

double MainLoopTimeline::now() const {
  // Counts from construction, so two timelines made 2 s apart on one loop read 2 s apart.
  return std::chrono::duration<double>(loop_.clock().now() - start_).count();
}

TimerHandle MainLoopTimeline::schedule(double delay, std::function<void()> fn) {
  // A negative delay counts as zero: -0.2 is due at the clock's current time.
  const auto after = delay <= 0 ? runtime::Clock::Duration::zero()
                                : std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(delay));
  return scheduleAt(loop_.clock().now() + after, std::move(fn));
}

TimerHandle MainLoopTimeline::scheduleAtNextFrame(double framesPerSecond, std::function<void()> fn) {
  return scheduleAt(runtime::nextFrameTime(loop_.clock().now(), framesPerSecond), std::move(fn));
}

TimerHandle MainLoopTimeline::scheduleAt(runtime::Clock::TimePoint due, std::function<void()> fn) {
  // Job and handle share this flag, so it stays valid whichever is destroyed first.
  auto live = std::make_shared<bool>(true);
  auto job = [live, fn = std::move(fn)] {
    if (*live) fn();
  };
  // Cancelling takes the job off the loop's queue: the loop neither wakes
  // for it nor runs it to do nothing.
  auto queued = std::make_shared<runtime::DelayedJob>(loop_.postAtWithdrawable(due, std::move(job)));
  return TimerHandle([live, queued] {
    *live = false;
    queued->withdraw();
  });
}

}  // namespace zorb::ui
