// MainLoopTimeline: the timeline of a running app, on the main run loop
// and its clock (real time in the app, virtual time in loop-driven tests).
//
// Lives on the main loop; holds the loop by reference, which must outlive
// it. Timers scheduled through it run as loop jobs; cancelling a handle
// turns its job into a no-op.
//
//   runtime::MainLoop loop;
//   MainLoopTimeline timeline(loop);
//   auto window = Window::make({390, 844}, {47, 0, 34, 0}, timeline);
#pragma once

#include "platform/runtime/main_loop.h"
#include "platform/ui/views/timeline.h"

namespace zorb::ui {

class MainLoopTimeline final : public Timeline {
 public:
  explicit MainLoopTimeline(runtime::MainLoop& loop);
  double now() const override;
  TimerHandle schedule(double delay, std::function<void()> fn) override;
  TimerHandle scheduleAtNextFrame(double framesPerSecond, std::function<void()> fn) override;

 private:
  TimerHandle scheduleAt(runtime::Clock::TimePoint due, std::function<void()> fn);
  runtime::MainLoop& loop_;
  runtime::Clock::TimePoint start_;
};

}  // namespace zorb::ui
