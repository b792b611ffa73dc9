// Date: an instant, held as seconds since 2001-01-01 00:00:00 UTC (the app's
// reference date, also the JSON form of the app's own records).
//
// Plain value, freely copied across threads.
//
//   Date created = Date::fromUnixSeconds(seconds + nanos / 1e9);
#pragma once

#include <compare>

#include "app/models/hasher.h"

namespace zorb::models {

struct Date {
  // Seconds between 1970-01-01 and 2001-01-01, both UTC.
  static constexpr double kUnixToReference = 978307200.0;

  double sinceReferenceDate = 0.0;

  static constexpr Date fromUnixSeconds(double seconds) {
    return Date{seconds - kUnixToReference};
  }
  constexpr double unixSeconds() const { return sinceReferenceDate + kUnixToReference; }

  // Wire timestamps: seconds plus nanoseconds since 1970; unset reads as zero.
  static constexpr Date fromTimestamp(long long seconds, int nanos) {
    return fromUnixSeconds(static_cast<double>(seconds) + static_cast<double>(nanos) / 1e9);
  }

  void hashInto(Hasher& h) const { h.combine(sinceReferenceDate); }

  friend constexpr bool operator==(Date, Date) = default;
  friend constexpr auto operator<=>(Date a, Date b) {
    return a.sinceReferenceDate <=> b.sinceReferenceDate;
  }
};

}  // namespace zorb::models
