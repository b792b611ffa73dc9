// Locale-aware texts of numbers and dates on ICU: currency amounts, percents
// and dates from a field template (a UTS #35 skeleton such as "MMMd" or
// "jmm", ordered and worded by the locale), for a locale and a time zone.
//
// FormatLocale::current() is the user's: the locale of the environment
// (LC_ALL, LC_MESSAGES, LANG; "en_US_POSIX" when none) and the zone of TZ
// (the system's when unset). Tests pass their own.
//
// Pure functions that make their formatters per call; any thread.
//
//   FormatLocale en{"en_US", "America/New_York"};
//   formatCurrency(1234, "USD", en, 0);        // "$1,234"
//   formatPercent(0.05, en, 1);                // "5.0%"
//   formatDateSkeleton(date, "MMMd", en);      // "May 1"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/date.h"

namespace zorb::foundation {

struct FormatLocale {
  std::string localeId = "en_US_POSIX";
  // An IANA identifier or a fixed offset ("GMT-04:00"); empty: the system zone.
  std::string timeZoneId;
  static FormatLocale current();
};

// None when ICU cannot format (an unknown currency code still formats).
std::optional<std::string> formatCurrency(double value, std::string_view currencyCode, const FormatLocale& locale,
                                          int minimumFractionDigits);
// `fraction` 0.05 is "5%"; exactly `fractionDigits` digits.
std::optional<std::string> formatPercent(double fraction, const FormatLocale& locale, int fractionDigits);
// The date's fields of `skeleton` in the locale's order and words.
std::optional<std::string> formatDateSkeleton(Date date, std::string_view skeleton, const FormatLocale& locale);
// The date in a UTS #35 pattern ("yyyy-MM-dd'T'HH:mm:ssZZZZZ"); `amPm`
// replaces the locale's AM and PM markers when given.
std::optional<std::string> formatDatePattern(Date date, std::string_view pattern, const FormatLocale& locale,
                                             std::optional<std::pair<std::string, std::string>> amPm = std::nullopt);
// The text read whole with a pattern, strictly (no lenient guessing); a
// zone in the text decides over the locale's zone.
std::optional<Date> parseDatePattern(std::string_view text, std::string_view pattern, const FormatLocale& locale);
// Whether a zone identifier names a zone ICU knows.
bool isKnownTimeZone(std::string_view identifier);
// The start of the day (in the locale's calendar and zone) holding `date`,
// moved by `days` whole days.
Date startOfDay(Date date, const FormatLocale& locale, int days = 0);
// The same year, month, day and hour in the locale's zone.
bool sameHour(Date a, Date b, const FormatLocale& locale);

// Whole days from `from` to `to` in the locale's calendar and zone (negative
// when `to` is earlier).
int wholeDaysBetween(Date from, Date to, const FormatLocale& locale);

}  // namespace zorb::foundation
