/*
 * Reads and writes the cards' date texts by handing fixed patterns to the foundation formatter.
 * The server-side functions build their locale with posix(), while the label functions take the
 * user's locale from the caller and compare days in its zone. Parsers report a mismatch as nullopt
 * or a data-corrupted error; formatters turn a failure into an empty string.
 */
#include "app/cards/card_dates.h"

#include <cmath>

#include "platform/foundation/coding_error.h"
#include "platform/foundation/unicode_text.h"

namespace zorb::cards {

namespace {

using foundation::FormatLocale;

// The server's fixed locale in a zone; an unknown or empty zone is the user's.
FormatLocale posix(std::string_view zone) {
  // The fixed locale keeps month, digit and clock conventions of the user's settings out of server
  // texts; just the zone may come from the user.
  FormatLocale l;
  l.localeId = "en_US_POSIX";
  l.timeZoneId = foundation::isKnownTimeZone(zone) ? std::string(zone) : FormatLocale::current().timeZoneId;
  return l;
}

Error corrupted(std::string description) {
  return foundation::CodingError{foundation::CodingErrorKind::kDataCorrupted, "", std::move(description)}.toError();
}

}  // namespace

std::optional<models::Date> parseCardDate(std::string_view text, std::string_view zoneIdentifier) {
  const bool zoned = !text.empty() && text.back() == 'Z';
  // Without a trailing Z the text names no zone, so zoneIdentifier decides which instant the clock
  // time means.
  if (!zoned) return foundation::parseDatePattern(text, "yyyy-MM-dd'T'HH:mm:ss.SSSSSS", posix(zoneIdentifier));
  // The UTC letter read as the offset it stands for.
  const std::string utc = std::string(text.substr(0, text.size() - 1)) + "+0000";
  return foundation::parseDatePattern(utc, "yyyy-MM-dd'T'HH:mm:ss.SSSSSSZ", posix(zoneIdentifier));
}

Result<models::Date> parseCardDateWithOffset(std::string_view text) {
  std::optional<models::Date> d = foundation::parseDatePattern(text, "yyyy-MM-dd'T'HH:mm:ssZZZZZ", posix("UTC"));
  if (!d) return corrupted("Invalid card date string format");
  return *d;
}

Result<models::Date> parseCardTimestamp(std::string_view text, std::string_view zone) {
  std::optional<models::Date> d = foundation::parseDatePattern(text, "yyyy-MM-dd'T'HH:mm:ss.SSSSSSZZZZZ", posix(zone));
  if (!d) return corrupted("Invalid timestamp string format");
  return *d;
}

std::string formatCardDateZ(models::Date date, std::string_view zone) {
  return foundation::formatDatePattern(date, "yyyy-MM-dd'T'HH:mm:ss.SSSSSSZ", posix(zone)).value_or("");
}

std::string formatCardDateWithOffset(models::Date date, std::string_view zone) {
  return foundation::formatDatePattern(date, "yyyy-MM-dd'T'HH:mm:ssZZZZZ", posix(zone)).value_or("");
}

std::string formatCardTimestamp(models::Date date, std::string_view zone) {
  return foundation::formatDatePattern(date, "yyyy-MM-dd'T'HH:mm:ss.SSSSSSZZZZZ", posix(zone)).value_or("");
}

std::string formatDayName(models::Date date, models::Date now, const FormatLocale& locale) {
  // Comparing the starts of both days drops the time of day, so 00:05 and 23:55 of one day match.
  if (foundation::startOfDay(date, locale) == foundation::startOfDay(now, locale)) return "Today";
  return foundation::formatDatePattern(date, "EEE", locale).value_or("");
}

std::string formatClockTime(models::Date date, const FormatLocale& locale) {
  return foundation::formatDatePattern(date, "h:mma", locale).value_or("");
}

std::string formatHourLabel(models::Date date, models::Date now, const FormatLocale& locale) {
  if (foundation::sameHour(date, now, locale)) return "Now";
  return foundation::formatDatePattern(date, "ha", locale).value_or("");
}

std::string formatOpeningTime(models::Date date, models::Date now, const FormatLocale& locale) {
  const models::Date start = foundation::startOfDay(now, locale);
  // Late closing times after midnight still count as near. With now at Wednesday 15:00 the window
  // runs from Wednesday 00:00 to Thursday 03:00, both ends included: Thursday 2:00 reads "2am",
  // Thursday 4:00 reads "thursday 4am".
  const models::Date end = models::Date::fromUnixSeconds(start.timeIntervalSince1970() + 27 * 3600.0);
  const bool near = !(date < start) && !(end < date);
  const std::string text =
      foundation::formatDatePattern(date, near ? "ha" : "EEEE ha", locale, std::pair<std::string, std::string>{"am", "pm"})
          .value_or("");
  // Lower-cases the weekday as well as the marker, by the rules of the label's own locale.
  return foundation::lowercased(text, locale.localeId.c_str());
}

std::string relativeDayName(models::Date date, models::Date now, const FormatLocale& locale) {
  const double from = foundation::startOfDay(now, locale).timeIntervalSince1970();
  const double to = foundation::startOfDay(date, locale).timeIntervalSince1970();
  // Days are counted between midnights and rounded, since a day with a clock change lasts 23 or 25
  // hours: 82800 / 86400 = 0.96 and 90000 / 86400 = 1.04 both give 1, where truncation would turn
  // the first into 0.
  const long days = std::lround((to - from) / 86400.0);
  if (days == -1) return "Yesterday";
  if (days == 0) return "Today";
  if (days == 1) return "Tomorrow";
  // The nearest three days have returned above, so this covers 2 to 7 days in either direction; 8
  // days away falls through to the dated form.
  if (days >= -7 && days <= 7) return foundation::formatDatePattern(date, "EEEE", locale).value_or("");
  return foundation::formatDatePattern(date, "EEE, MMM d", locale).value_or("");
}

std::string formatScheduleDate(std::string_view text, models::Date now, const FormatLocale& locale) {
  // Parsed in the same locale that relativeDayName uses for its midnights, so the day read from
  // the text is not shifted by a zone difference.
  std::optional<models::Date> d = foundation::parseDatePattern(text, "yyyy-MM-dd", locale);
  if (!d) d = foundation::parseDatePattern(text, "EEE MM/dd", locale);
  if (!d) return std::string(text);
  return relativeDayName(*d, now, locale);
}

}  // namespace zorb::cards
