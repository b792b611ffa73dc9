#include "platform/runtime/clock.h"

#include <algorithm>
#include <cmath>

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

Clock::TimePoint nextFrameTime(Clock::TimePoint after, double framesPerSecond) {
  const auto fps = static_cast<std::int64_t>(std::clamp(std::round(framesPerSecond), 1.0, 1e6));
  constexpr std::int64_t kNsPerSecond = 1'000'000'000;
  // Monotonic times are never before the epoch.
  const std::int64_t ns = std::max<std::int64_t>(0, after.time_since_epoch().count());
  // Frame k of a second falls at ceil(k * 1e9 / fps) ns into it (frame fps
  // is the next second's first); the next is the first k with k * 1e9 >
  // the nanoseconds passed of the second times fps. Within a second the
  // products stay small; over the whole clock they would overflow.
  const std::int64_t second = ns / kNsPerSecond;
  const std::int64_t into = ns % kNsPerSecond;
  const std::int64_t k = into * fps / kNsPerSecond + 1;
  return Clock::TimePoint(Clock::Duration(second * kNsPerSecond + (k * kNsPerSecond + fps - 1) / fps));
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
