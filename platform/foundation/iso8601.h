// ISO 8601 / RFC 3339 text for dates: "2024-05-01T12:30:00Z",
// "2024-05-01T12:30:00.250Z", "2024-05-01T14:30:00+02:00".
//
// Formatting writes UTC with a "Z" unless an offset is asked for. Parsing takes a date and a time of
// day separated by "T" (or "t", or a space as RFC 3339 allows), optional
// fractional seconds, and "Z" or a numeric offset (+hh:mm, +hhmm or +hh).
// Pure functions; safe on any thread.
//
// Example:
//   std::string text = formatIso8601(date, {.fractionalDigits = 3});
//   std::optional<Date> back = parseIso8601(text);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/date.h"

namespace zorb::foundation {

struct Iso8601FormatOptions {
  // Digits after the decimal point of the seconds: 0 (none), 3 or 6.
  int fractionalDigits = 0;
  // Local time at this offset from UTC, written "+hh:mm"; 0 writes "Z".
  int utcOffsetMinutes = 0;
};

enum class FractionalSeconds {
  kOptional,   // with or without
  kForbidden,  // "…:ss" only, as the strict internet date-time form
  kRequired,   // "…:ss.fff" only
};

std::string formatIso8601(Date date, Iso8601FormatOptions options = {});

// No value when the text is not a complete, valid date-time (out-of-range
// fields such as month 13 or Feb 30 included).
std::optional<Date> parseIso8601(std::string_view text,
                                 FractionalSeconds fractional = FractionalSeconds::kOptional);

}  // namespace zorb::foundation
