// The date and time texts of the answer cards: reading and writing the
// date-time texts exchanged with the server (under "en_US_POSIX", in a
// given zone), and the short labels shown to the user (under the user's
// locale and zone: day names, clock times, hour labels, opening times,
// schedule dates). "Today", "Yesterday", "Tomorrow" and "Now" are fixed
// English texts.
//
// Formatters are made per call, so every function may run on any thread,
// also with different zones at once. `now` is passed in.
//
//   std::optional<Date> d = parseCardDate("2024-05-01T09:30:00.123456", "America/New_York");
//   std::string label = relativeDayName(d.value(), now, FormatLocale::current());
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/models/date.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/runtime/result.h"

namespace zorb::cards {

// "yyyy-MM-dd'T'HH:mm:ss.SSSSSS" read in the named zone (the user's zone
// for a name that is no zone), or with a trailing zone "Z"/"+hhmm".
std::optional<models::Date> parseCardDate(std::string_view text, std::string_view zoneIdentifier);
// "yyyy-MM-dd'T'HH:mm:ssZZZZZ"; a data-corrupted "Invalid card date string
// format" error otherwise.
Result<models::Date> parseCardDateWithOffset(std::string_view text);
// "yyyy-MM-dd'T'HH:mm:ss.SSSSSSZZZZZ" in `zone` (the user's when empty); a
// data-corrupted "Invalid timestamp string format" error otherwise.
Result<models::Date> parseCardTimestamp(std::string_view text, std::string_view zone = {});
std::string formatCardDateZ(models::Date date, std::string_view zone = {});
std::string formatCardDateWithOffset(models::Date date, std::string_view zone = {});
std::string formatCardTimestamp(models::Date date, std::string_view zone = {});

// "Today" when the date falls on today in the locale's zone, else "EEE".
std::string formatDayName(models::Date date, models::Date now, const foundation::FormatLocale& locale);
// "h:mma".
std::string formatClockTime(models::Date date, const foundation::FormatLocale& locale);
// "Now" within the current hour, else "ha".
std::string formatHourLabel(models::Date date, models::Date now, const foundation::FormatLocale& locale);
// "ha" from the start of today to 27 hours later, else "EEEE ha"; "am"/"pm"
// markers; lower-cased.
std::string formatOpeningTime(models::Date date, models::Date now, const foundation::FormatLocale& locale);
// "Yesterday", "Today", "Tomorrow", the weekday within a week, else "EEE, MMM d".
std::string relativeDayName(models::Date date, models::Date now, const foundation::FormatLocale& locale);
// A "yyyy-MM-dd" or "EEE MM/dd" text as relativeDayName; any other text as it is.
std::string formatScheduleDate(std::string_view text, models::Date now, const foundation::FormatLocale& locale);

}  // namespace zorb::cards
