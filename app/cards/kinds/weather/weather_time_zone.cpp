/*
 * Answers local-time questions for the weather labels through ICU. Instants stay in UTC seconds:
 * offsetSeconds shifts them to local seconds, localUnit counts whole hours or days in those, and
 * startOf turns such a count back into an instant. The day and hour labels compare their date with
 * `now` first and format it only when the two fall in different units.
 */
#include "app/cards/kinds/weather/weather_time_zone.h"

#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cmath>

namespace zorb::weather {

namespace {

double udate(Date d) { return d.timeIntervalSince1970() * 1000.0; }

std::string format(const WeatherTimeZone& zone, Date date, const char* pattern) {
  UErrorCode status = U_ZERO_ERROR;
  icu::SimpleDateFormat formatter(icu::UnicodeString(pattern), icu::Locale::getDefault(), status);
  // A formatter that cannot be made gives an empty label, not an error.
  if (U_FAILURE(status)) return {};
  formatter.setTimeZone(zone.zone());
  icu::UnicodeString out;
  formatter.format(udate(date), out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

// Local seconds of `when` divided into whole units of `unit` seconds.
double localUnit(Date when, const WeatherTimeZone& zone, double unit) {
  // floor, unlike truncation, also rounds instants before 1970 down to the start of their unit.
  return std::floor((when.timeIntervalSince1970() + static_cast<double>(zone.offsetSeconds(when))) / unit);
}

Date startOf(Date when, const WeatherTimeZone& zone, double unit) {
  const double local = localUnit(when, zone, unit) * unit;
  // The offset in force at the start may differ from the one at `when`
  // (a change of summer time within the day).
  Date guess = Date::fromUnixSeconds(local - static_cast<double>(zone.offsetSeconds(when)));
  // On the day Paris moves to summer time, noon has offset 7200, so the guess is 22:00 UTC the
  // evening before. The offset there is 3600, which gives 23:00 UTC, the real local midnight.
  return Date::fromUnixSeconds(local - static_cast<double>(zone.offsetSeconds(guess)));
}

}  // namespace

std::optional<WeatherTimeZone> WeatherTimeZone::named(const std::string& identifier) {
  std::shared_ptr<const icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
  // ICU answers an unknown name with a placeholder zone that acts as GMT, not with null, so it
  // takes a comparison to notice it.
  if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
  return WeatherTimeZone(std::move(zone), identifier);
}

WeatherTimeZone WeatherTimeZone::device() {
  std::shared_ptr<const icu::TimeZone> zone(icu::TimeZone::createDefault());
  icu::UnicodeString id;
  zone->getID(id);
  std::string text;
  id.toUTF8String(text);
  return WeatherTimeZone(std::move(zone), text);
}

long WeatherTimeZone::offsetSeconds(Date when) const {
  UErrorCode status = U_ZERO_ERROR;
  int32_t raw = 0, dst = 0;
  // The false says that the time is UTC. Offsets come in milliseconds: 3600000 raw plus 3600000 of
  // summer time gives 7200.
  zone_->getOffset(udate(when), false, raw, dst, status);
  if (U_FAILURE(status)) return 0;
  return (raw + dst) / 1000;
}

Date startOfHour(Date when, const WeatherTimeZone& zone) { return startOf(when, zone, 3600); }
Date startOfDay(Date when, const WeatherTimeZone& zone) { return startOf(when, zone, 86400); }

std::string formatDayName(const WeatherTimeZone& zone, Date date, Date now) {
  if (localUnit(date, zone, 86400) == localUnit(now, zone, 86400)) return "Today";
  return format(zone, date, "EEE");
}

std::string formatHourLabel(const WeatherTimeZone& zone, Date date, Date now) {
  if (startOfHour(date, zone) == startOfHour(now, zone)) return "Now";
  return format(zone, date, "ha");
}

std::string formatTimeOfDay(const WeatherTimeZone& zone, Date date) { return format(zone, date, "h:mma"); }

}  // namespace zorb::weather
