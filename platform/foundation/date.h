// Date: an instant in time, counted in seconds since the reference date
// 2001-01-01 00:00:00 UTC, the way the app's own records store dates.
//
// A plain value (one double). Conversion to and from Unix time, ISO 8601 /
// RFC 3339 text (see iso8601.h) and ordering. Copy freely across threads.
//
// Example:
//   Date created = Date::fromUnixSeconds(1700000000);
//   double since2001 = created.timeIntervalSinceReferenceDate();
//   Date later = created.addingTimeInterval(60);
#pragma once

#include <chrono>
#include <compare>

#include "platform/runtime/clock.h"

namespace zorb::foundation {

class Date {
 public:
  // Seconds from 1970-01-01 00:00:00 UTC to the reference date.
  static constexpr double kReferenceDateUnixSeconds = 978307200.0;

  // The reference date itself.
  constexpr Date() = default;

  static constexpr Date fromReferenceSeconds(double seconds) { return Date(seconds); }
  static constexpr Date fromUnixSeconds(double seconds) {
    return Date(seconds - kReferenceDateUnixSeconds);
  }
  static constexpr Date fromUnixMilliseconds(double milliseconds) {
    return fromUnixSeconds(milliseconds / 1000.0);
  }

  // A wall-clock time point (system_clock epoch is 1970-01-01 UTC).
  template <class Duration>
  static constexpr Date fromSystemTime(std::chrono::time_point<std::chrono::system_clock, Duration> t) {
    return fromUnixSeconds(std::chrono::duration<double>(t.time_since_epoch()).count());
  }
  // The clock's wall time: the real time in the app, a virtual one in tests.
  static Date now(const runtime::Clock& clock) { return fromSystemTime(clock.wallNow()); }

  constexpr double timeIntervalSinceReferenceDate() const { return seconds_; }
  constexpr double timeIntervalSince1970() const { return seconds_ + kReferenceDateUnixSeconds; }
  constexpr double timeIntervalSince(Date other) const { return seconds_ - other.seconds_; }
  constexpr Date addingTimeInterval(double seconds) const { return Date(seconds_ + seconds); }

  // Same instant; NaN dates are never equal, as with doubles.
  friend constexpr bool operator==(Date a, Date b) { return a.seconds_ == b.seconds_; }
  friend constexpr std::partial_ordering operator<=>(Date a, Date b) {
    return a.seconds_ <=> b.seconds_;
  }

 private:
  constexpr explicit Date(double seconds) : seconds_(seconds) {}
  double seconds_ = 0;
};

}  // namespace zorb::foundation
