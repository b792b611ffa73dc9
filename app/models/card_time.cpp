/*
 * Parses and prints the fixed 26-character card time and reads it from a keyed decoder.
 * decodeCardTime fetches the text and hands it to cardTimeFromText, which checks the layout, then
 * the digits, then the ranges before computing seconds since 1970. cardTimeText goes the other
 * way, through whole microseconds.
 */
#include "app/models/card_time.h"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/foundation/decoder.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

namespace {

// The number written by the ASCII digits text[at, at + count), or none.
std::optional<int> digits(std::string_view text, std::size_t at, std::size_t count) {
  // The caller guarantees that the range lies inside text; the fixed length test in
  // cardTimeFromText does that for each call.
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<Date> cardTimeFromText(std::string_view t) {
  // 2025-03-04T05:06:07.123456
  if (t.size() != 26 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != '.') {
    return std::nullopt;
  }
  auto year = digits(t, 0, 4), month = digits(t, 5, 2), day = digits(t, 8, 2);
  auto hour = digits(t, 11, 2), minute = digits(t, 14, 2), second = digits(t, 17, 2), micros = digits(t, 20, 6);
  if (!year || !month || !day || !hour || !minute || !second || !micros) return std::nullopt;
  const std::chrono::year_month_day ymd{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                                        std::chrono::day(static_cast<unsigned>(*day))};
  // Must precede the sys_days conversion, which would turn an impossible day such as April 31 into
  // May 1.
  if (!ymd.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
  const auto days = std::chrono::sys_days(ymd).time_since_epoch().count();
  const double unix = static_cast<double>(days) * 86400.0 + *hour * 3600.0 + *minute * 60.0 + *second;
  // The six digits count microseconds, so 123456 adds 0.123456 seconds.
  return Date::fromUnixSeconds(unix + *micros / 1e6);
}

std::optional<Date> decodeCardTime(const foundation::KeyedDecoder& d, std::string_view key) {
  std::optional<std::string> text = d.optional<std::string>(key);
  if (!text) return std::nullopt;
  std::optional<Date> date = cardTimeFromText(*text);
  // fail receives the key and the offending text, so the error shows which value was refused.
  if (!date) d.fail(key, foundation::CodingErrorKind::kDataCorrupted, "Invalid date format: " + *text);
  return date;
}

std::string cardTimeText(Date date) {
  // Rounding, not truncation, recovers the microsecond that a double holds only approximately.
  const auto micros = static_cast<std::int64_t>(std::llround(date.timeIntervalSince1970() * 1e6));
  const std::chrono::sys_time<std::chrono::microseconds> at{std::chrono::microseconds(micros)};
  // Flooring puts times before 1970 on the earlier day, so the remainder at - day is never
  // negative.
  const auto day = std::chrono::floor<std::chrono::days>(at);
  const std::chrono::year_month_day ymd{day};
  const std::chrono::hh_mm_ss<std::chrono::microseconds> time{at - day};
  char out[40];
  std::snprintf(out, sizeof out, "%04d-%02u-%02uT%02d:%02d:%02d.%06lld", static_cast<int>(ymd.year()),
                static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()), static_cast<long long>(time.subseconds().count()));
  return out;
}

}  // namespace zorb::models
