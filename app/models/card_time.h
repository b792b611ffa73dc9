// A card's creation time in its text form, as the card envelope and the
// payloads that keep their own creation time read and write it:
// yyyy-MM-dd'T'HH:mm:ss.SSSSSS in UTC, no zone designator, Gregorian
// calendar, ASCII digits.
//
// Pure functions; any thread.
//
//   std::optional<Date> at = cardTimeFromText("2025-03-04T05:06:07.123456");
//   cardTimeText(*at) == "2025-03-04T05:06:07.123456";
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/models/date.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

// The text form of a card's creation time: yyyy-MM-dd'T'HH:mm:ss.SSSSSS in
// UTC, no zone designator, Gregorian calendar, ASCII digits. None for any
// other text (a missing fraction, a zone, an impossible date).
std::optional<Date> cardTimeFromText(std::string_view text);
// The same form, to the microsecond.
std::string cardTimeText(Date date);
// Reads `key` as an optional card time: absent or null gives none; a value
// that is not a string, or a string of another form, fails the run with a
// data-corrupted "Invalid date format: <text>".
std::optional<Date> decodeCardTime(const foundation::KeyedDecoder& d, std::string_view key);

}  // namespace zorb::models
