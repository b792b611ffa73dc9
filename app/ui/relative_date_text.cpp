/*
 * Shifts both instants by the same UTC offset, reduces them to local day numbers and compares
 * those to choose the text. The formatters take local seconds or a day number already shifted, so
 * the offset must not be applied again.
 */
#include "app/ui/relative_date_text.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace zorb::appui {

namespace {

constexpr double kDay = 86400;

// Seconds since 1970 on the local wall clock.
double localSeconds(foundation::Date date, long utcOffsetSeconds) {
  return date.timeIntervalSince1970() + static_cast<double>(utcOffsetSeconds);
}

// Whole local days since 1970 (floored, so times before 1970 fall on the
// right day too).
long localDay(foundation::Date date, long utcOffsetSeconds) {
  return static_cast<long>(std::floor(localSeconds(date, utcOffsetSeconds) / kDay));
}

std::string shortTime(double local) {
  // Floor keeps the remainder within the day for negative times too: -3600 gives 82800, which
  // prints as 11:00 PM.
  const double inDay = local - std::floor(local / kDay) * kDay;
  const int minutes = static_cast<int>(inDay / 60);
  const int hour = minutes / 60, minute = minutes % 60;
  char text[16];
  std::snprintf(text, sizeof text, "%d:%02d %s", hour % 12 == 0 ? 12 : hour % 12, minute, hour < 12 ? "AM" : "PM");
  return text;
}

std::string shortDate(long day) {
  const std::chrono::year_month_day ymd{std::chrono::sys_days{std::chrono::days{day}}};
  char text[16];
  // The doubled modulo keeps the two year digits non-negative for years below zero.
  std::snprintf(text, sizeof text, "%u/%u/%02d", static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                ((static_cast<int>(ymd.year()) % 100) + 100) % 100);
  return text;
}

std::string weekdayName(long day) {
  static const char* const kNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const std::chrono::weekday weekday{std::chrono::sys_days{std::chrono::days{day}}};
  return kNames[weekday.c_encoding()];
}

}  // namespace

std::string relativeDisplayString(foundation::Date date, foundation::Date now, long utcOffsetSeconds) {
  const long day = localDay(date, utcOffsetSeconds);
  const long today = localDay(now, utcOffsetSeconds);
  if (day == today) return shortTime(localSeconds(date, utcOffsetSeconds));
  if (day == today - 1) return "Yesterday";
  // Whole days from the date to the start of today.
  const double startOfToday = static_cast<double>(today) * kDay;
  const double days = std::trunc((startOfToday - localSeconds(date, utcOffsetSeconds)) / kDay);
  // Measured from midnight, so seven days back splits: 00:00 gives 7 and the short date, 00:01
  // gives 6 and the weekday. Later dates give zero or less and also take the weekday.
  if (days > 6) return shortDate(day);
  return weekdayName(day);
}

}  // namespace zorb::appui
