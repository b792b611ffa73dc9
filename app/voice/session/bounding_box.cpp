/*
 * Finds the call with one regular expression, turns its four numbers into floats and returns a
 * rectangle only when every check holds.
 */
#include "app/voice/session/bounding_box.h"

#include <charconv>
#include <regex>
#include <string>

namespace zorb::voice {

namespace {

// The whole group must read as one float ("1.2.3" does not).
std::optional<float> toFloat(const std::string& text) {
  float value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace

std::optional<UnitRect> parseBoundingBox(std::string_view text) {
  // Compiled once, on the first call. The number groups take only digits and dots, so a minus sign
  // already fails the match, while 1.2.3 gets through and is left to toFloat.
  static const std::regex pattern(
      R"(BBoxFunctionCall\(entity=[^,]+,\s*bounding_box=\[([\d\.]+),\s*([\d\.]+),\s*([\d\.]+),\s*([\d\.]+)\]\))");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(text.begin(), text.end(), match, pattern)) return std::nullopt;
  auto x1 = toFloat(match[1].str());
  auto y1 = toFloat(match[2].str());
  auto x2 = toFloat(match[3].str());
  auto y2 = toFloat(match[4].str());
  if (!x1 || !y1 || !x2 || !y2) return std::nullopt;
  // Equal corners pass: 10, 10, 10, 10 gives a box of size zero.
  if (!(*x1 >= 0 && *y1 >= 0 && *x1 <= *x2 && *y1 <= *y2)) return std::nullopt;
  return UnitRect{static_cast<double>(*x1 / 100.0f), static_cast<double>(*y1 / 100.0f),
                  static_cast<double>((*x2 - *x1) / 100.0f), static_cast<double>((*y2 - *y1) / 100.0f)};
}

}  // namespace zorb::voice
