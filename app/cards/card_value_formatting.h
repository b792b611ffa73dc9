// Conversions of card texts into values: a result-and-score cell, a team's
// hex colour and its brightened form for the dark appearance, and the fixed
// offset of a date-time text.
//
// Pure functions; any thread.
//
//   parseResultAndScore("W 102-98");  // {"W", 102, 98}
//   hexColorValue("#1D428A");         // 0x1D428A
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/core/color.h"

namespace zorb::cards {

struct ResultAndScore {
  std::string result;
  std::int64_t first = 0;
  std::int64_t second = 0;
  friend bool operator==(const ResultAndScore&, const ResultAndScore&) = default;
};

// Two space-separated pieces, the second two decimal integers joined by "-";
// none for anything else.
std::optional<ResultAndScore> parseResultAndScore(std::string_view text);

// A signed hexadecimal number after an optional "#"; 0 for anything else
// (empty, a bad digit, overflow).
std::int64_t hexColorValue(std::string_view text);

// The dark-appearance value of a 0xRRGGBB colour: itself when its luma is
// at least 0.5, else every channel lifted by (0.5 - luma) + boost, capped.
std::uint32_t brightenedForDark(std::uint32_t rgb, double boost);
// `rgb` in the light appearance, brightenedForDark in the dark one.
ui::Color brightenIfDark(std::uint32_t rgb, double boost);

// The offset in seconds of the first "+hh:mm" or "-hh:mm" in the text; 0
// without one; none beyond 18 hours.
std::optional<int> timeZoneOffsetSeconds(std::string_view text);

}  // namespace zorb::cards
