// WeatherTimeZone: a time zone by identifier (ICU underneath), the device's
// zone, local calendar arithmetic (start of hour and day) and the card date
// labels: day names ("Today" or "EEE"), hour labels ("Now" or "ha") and the
// time of day ("h:mma"), in the device's locale.
//
// The labels stand in for the shared answer-card date labels until those
// exist. The current instant is passed in, so tests fix the clock.
//
// Plain values; any thread.
//
//   WeatherTimeZone paris = WeatherTimeZone::named("Europe/Paris").value_or(WeatherTimeZone::device());
//   std::string label = formatTimeOfDay(paris, createdAt);  // "2:07PM"
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <unicode/timezone.h>

#include "platform/foundation/date.h"

namespace zorb::weather {

using foundation::Date;

class WeatherTimeZone {
 public:
  // No value when `identifier` names no known zone.
  static std::optional<WeatherTimeZone> named(const std::string& identifier);
  // The device's current zone at this moment.
  static WeatherTimeZone device();

  const std::string& identifier() const { return identifier_; }
  // Seconds east of UTC in force at `when`.
  long offsetSeconds(Date when) const;
  const icu::TimeZone& zone() const { return *zone_; }

  bool operator==(const WeatherTimeZone& o) const { return identifier_ == o.identifier_; }

 private:
  WeatherTimeZone(std::shared_ptr<const icu::TimeZone> zone, std::string identifier)
      : zone_(std::move(zone)), identifier_(std::move(identifier)) {}
  std::shared_ptr<const icu::TimeZone> zone_;
  std::string identifier_;
};

// The start of the local hour and of the local day that hold `when`.
Date startOfHour(Date when, const WeatherTimeZone& zone);
Date startOfDay(Date when, const WeatherTimeZone& zone);

// "Today" when `date` falls on the local day of `now`, else the weekday
// abbreviation.
std::string formatDayName(const WeatherTimeZone& zone, Date date, Date now);
// "Now" when `date` falls in the local hour of `now`, else the hour ("3PM").
std::string formatHourLabel(const WeatherTimeZone& zone, Date date, Date now);
// The local time of day, "3:07PM".
std::string formatTimeOfDay(const WeatherTimeZone& zone, Date date);

}  // namespace zorb::weather
