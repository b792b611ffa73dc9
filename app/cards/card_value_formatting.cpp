#include "app/cards/card_value_formatting.h"

#include <algorithm>
#include <charconv>
#include <regex>
#include <vector>

#include "app/ui/dynamic_colors.h"

namespace zorb::cards {

namespace {

std::vector<std::string_view> piecesOf(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// An optional "+" then digits only, in the signed 64-bit range.
std::optional<std::int64_t> decimalInteger(std::string_view text, int base = 10, bool allowMinus = false) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || (allowMinus && text.front() == '-'))) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() == '+' || text.front() == '-') return std::nullopt;
  std::string digits = (negative ? "-" : "") + std::string(text);
  std::int64_t value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<ResultAndScore> parseResultAndScore(std::string_view text) {
  std::vector<std::string_view> words = piecesOf(text, ' ');
  if (words.size() != 2) return std::nullopt;
  std::vector<std::string_view> scores = piecesOf(words[1], '-');
  if (scores.size() != 2) return std::nullopt;
  std::optional<std::int64_t> first = decimalInteger(scores[0]), second = decimalInteger(scores[1]);
  if (!first || !second) return std::nullopt;
  return ResultAndScore{std::string(words[0]), *first, *second};
}

std::int64_t hexColorValue(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  return decimalInteger(text, 16, true).value_or(0);
}

std::uint32_t brightenedForDark(std::uint32_t rgb, double boost) {
  const double r = ((rgb >> 16) & 0xFF) / 255.0, g = ((rgb >> 8) & 0xFF) / 255.0, b = (rgb & 0xFF) / 255.0;
  const double luma = 0.114 * b + (0.299 * r + 0.587 * g);
  if (luma >= 0.5) return rgb & 0xFFFFFF;
  const double lift = (0.5 - luma) + boost;
  auto channel = [lift](double c) { return static_cast<std::uint32_t>(std::min(c + lift, 1.0) * 255.0); };
  return (channel(r) << 16) | (channel(g) << 8) | channel(b);
}

ui::Color brightenIfDark(std::uint32_t rgb, double boost) {
  return appui::dynamicColor(rgb, brightenedForDark(rgb, boost));
}

std::optional<int> timeZoneOffsetSeconds(std::string_view text) {
  static const std::regex offset(R"([+-]\d{2}:\d{2})");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_search(text.begin(), text.end(), match, offset)) return 0;
  const std::string found = match.str();
  const int hours = (found[1] - '0') * 10 + (found[2] - '0');
  const int minutes = (found[4] - '0') * 10 + (found[5] - '0');
  const int seconds = (found[0] == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  if (seconds > 18 * 3600 || seconds < -18 * 3600) return std::nullopt;
  return seconds;
}

}  // namespace zorb::cards
