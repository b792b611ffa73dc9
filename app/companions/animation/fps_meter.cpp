/*
 * Keeps a running average of frame rates, fed to tick by a repeating main-loop timer, without
 * summing the ring again.
 */
#include "app/companions/animation/fps_meter.h"

#include <algorithm>
#include <chrono>

namespace zorb::companions {

void FPSMeter::start() {
  loop_.assertCurrent();
  if (running_) return;
  running_ = true;
  const auto interval = std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(1.0 / 30));
  displayLink_ = loop_.scheduleTimer(interval, true, [this, interval] {
    const double now = std::chrono::duration<double>(loop_.clock().now().time_since_epoch()).count();
    tick(now, now + std::chrono::duration<double>(interval).count());
  });
}

void FPSMeter::tick(double timestamp, double targetTimestamp) {
  const double interval = targetTimestamp - timestamp;
  // Written as a negation so that NaN is rejected along with zero and negative intervals.
  if (!(interval > 0)) return;
  const double fps = 1.0 / interval;
  // Swaps the slot's old value for the new one; unfilled slots hold 0 and subtract nothing.
  totalFPS_ += fps - fpsSamples_[index_];
  fpsSamples_[index_] = fps;
  index_ = (index_ + 1) % maxSamples;
  sampleCount_ = std::min(sampleCount_ + 1, maxSamples);
  averageFPS_ = totalFPS_ / sampleCount_;
}

}  // namespace zorb::companions
