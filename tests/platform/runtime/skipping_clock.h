// SkippingClock: real time that a test can move ahead at once, for a main
// loop on real time whose delayed jobs (throttles, debounces, pauses) the
// test wants due now without waiting for them: `skip(1s)` makes what was
// due within the next second due. Its monotonic time is the steady clock's
// plus every skip so far; its wall clock is the system's, unmoved.
//
// Any thread.
//
//   SkippingClock clock;
//   MainLoop loop(clock);
//   loop.asyncAfter(1s, [&] { ran = true; });
//   clock.skip(1s);  // the loop's next turn runs it
#pragma once

#include <atomic>
#include <cstdint>

#include "platform/runtime/clock.h"

namespace zorb::runtime::testing {

class SkippingClock final : public Clock {
 public:
  TimePoint now() const override { return RealClock::shared().now() + Duration(skipped_.load()); }
  WallTime wallNow() const override { return RealClock::shared().wallNow(); }
  // Moves the monotonic time ahead by `by`; a negative duration is ignored.
  void skip(Duration by) {
    if (by > Duration::zero()) skipped_.fetch_add(by.count());
  }
  Duration skipped() const { return Duration(skipped_.load()); }

 private:
  std::atomic<std::int64_t> skipped_{0};
};

}  // namespace zorb::runtime::testing
