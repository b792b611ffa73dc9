#include "platform/ui/views/main_loop_timeline.h"

#include <chrono>
#include <memory>

namespace zorb::ui {

MainLoopTimeline::MainLoopTimeline(runtime::MainLoop& loop)
    : loop_(loop), start_(loop.clock().now()) {}

double MainLoopTimeline::now() const {
  return std::chrono::duration<double>(loop_.clock().now() - start_).count();
}

TimerHandle MainLoopTimeline::schedule(double delay, std::function<void()> fn) {
  auto live = std::make_shared<bool>(true);
  auto job = [live, fn = std::move(fn)] {
    if (*live) fn();
  };
  if (delay <= 0) {
    loop_.post(std::move(job));
  } else {
    loop_.postAfter(std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(delay)),
                    std::move(job));
  }
  return TimerHandle([live] { *live = false; });
}

}  // namespace zorb::ui
