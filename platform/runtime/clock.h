// Clocks: where everything that waits reads the time.
//
// `Clock` gives a monotonic `now()` (for delays, timers, throttles and
// time-outs) and a wall-clock `wallNow()` (for timestamps shown or sent).
// `RealClock` reads the system; `VirtualClock` only moves when a test (or a
// MainLoop running on virtual time) advances it, so timing behaviour is tested
// without sleeping.
//
// Threading: all methods of both clocks may be called from any thread.
// Ownership: a clock is passed by reference and must outlive its users;
// `RealClock::shared()` lives for the whole program.
//
// Example:
//   VirtualClock clock;
//   auto start = clock.now();
//   clock.advance(std::chrono::milliseconds(250));
//   assert(clock.now() - start == std::chrono::milliseconds(250));
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace zorb::runtime {

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;
  using WallTime = std::chrono::time_point<std::chrono::system_clock, Duration>;

  virtual ~Clock() = default;

  // Monotonic time; never goes back.
  virtual TimePoint now() const = 0;
  // Calendar time; may jump when the user or the network changes it.
  virtual WallTime wallNow() const = 0;
};

class RealClock final : public Clock {
 public:
  // The program's one real clock.
  static RealClock& shared();

  TimePoint now() const override;
  WallTime wallNow() const override;
};

// The first frame after `after` of a display refreshing `framesPerSecond`
// times a second (rounded to a whole number, at least 1) in step with the
// monotonic clock: frames fall on whole multiples of the frame time since
// the clock's epoch, rounded up to the nanosecond. Everything keyed to the
// display's frames therefore fires on the same instants (a link at 30
// frames a second on every other frame of one at 60) and shares their
// wake-ups, as the links of a real display share its vertical sync.
Clock::TimePoint nextFrameTime(Clock::TimePoint after, double framesPerSecond);

class VirtualClock final : public Clock {
 public:
  // Starts at monotonic time zero and at the given wall time
  // (by default 2025-01-01T00:00:00Z).
  VirtualClock();
  explicit VirtualClock(WallTime wallStart);

  TimePoint now() const override;
  WallTime wallNow() const override;

  // Moves both clocks forward; a negative duration is ignored.
  void advance(Duration by);
  // Moves the monotonic clock (and the wall clock by the same amount) to
  // `when`; a time in the past is ignored.
  void advanceTo(TimePoint when);
  // Sets the wall clock alone, as when the user changes the device's time.
  void setWallNow(WallTime when);

 private:
  std::atomic<std::int64_t> monotonicNs_{0};
  std::atomic<std::int64_t> wallNs_;
};

}  // namespace zorb::runtime
