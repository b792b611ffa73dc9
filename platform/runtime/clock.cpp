#include "platform/runtime/clock.h"

namespace zorb::runtime {

namespace {
// 2025-01-01T00:00:00Z in seconds since the Unix epoch.
constexpr std::int64_t kDefaultWallStartSeconds = 1735689600;
}  // namespace

RealClock& RealClock::shared() {
  static RealClock clock;
  return clock;
}

Clock::TimePoint RealClock::now() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

Clock::WallTime RealClock::wallNow() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::system_clock::now());
}

VirtualClock::VirtualClock()
    : VirtualClock(WallTime(std::chrono::seconds(kDefaultWallStartSeconds))) {}

VirtualClock::VirtualClock(WallTime wallStart) : wallNs_(wallStart.time_since_epoch().count()) {}

Clock::TimePoint VirtualClock::now() const { return TimePoint(Duration(monotonicNs_.load())); }

Clock::WallTime VirtualClock::wallNow() const { return WallTime(Duration(wallNs_.load())); }

void VirtualClock::advance(Duration by) {
  if (by <= Duration::zero()) return;
  monotonicNs_.fetch_add(by.count());
  wallNs_.fetch_add(by.count());
}

void VirtualClock::advanceTo(TimePoint when) { advance(when - now()); }

void VirtualClock::setWallNow(WallTime when) { wallNs_.store(when.time_since_epoch().count()); }

}  // namespace zorb::runtime
