#include "app/ui/text_extensions.h"

#include "platform/foundation/regular_expression.h"

namespace zorb::appui {
namespace {

constexpr std::string_view kUrlPattern =
    R"(https?://(?:www\.)?[-a-zA-Z0-9@:%._\+~#=]{1,256}\.[a-zA-Z0-9()]{1,6}\b(?:[-a-zA-Z0-9()@:%_\+.~#?&//=]*))";

// Length in bytes of the whitespace or line break starting at `i`, or 0.
std::size_t spaceAt(std::string_view s, std::size_t i) {
  const unsigned char c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0d)) return 1;
  auto next = [&](std::size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  if (c == 0xc2 && (next(1) == 0x85 || next(1) == 0xa0)) return 2;  // NEL, no-break space
  if (c == 0xe1 && next(1) == 0x9a && next(2) == 0x80) return 3;    // ogham space
  if (c == 0xe2 && next(1) == 0x80 && (next(2) <= 0x8a || next(2) == 0xa8 || next(2) == 0xa9 || next(2) == 0xaf)) {
    return 3;  // en/em spaces, line and paragraph separators
  }
  if (c == 0xe2 && next(1) == 0x81 && next(2) == 0x9f) return 3;  // medium mathematical space
  if (c == 0xe3 && next(1) == 0x80 && next(2) == 0x80) return 3;  // ideographic space
  return 0;
}

// Start of the whitespace character that ends just before `end`, or `end`.
std::size_t spaceEndingAt(std::string_view s, std::size_t end) {
  for (std::size_t len = 1; len <= 3 && len <= end; ++len) {
    if (spaceAt(s, end - len) == len) return end - len;
  }
  return end;
}

}  // namespace

std::vector<std::string> extractURLs(std::string_view text) {
  auto regex = foundation::RegularExpression::compile(kUrlPattern);
  if (!regex) return {};
  std::vector<std::string> out;
  for (const auto& match : regex->matches(text)) out.push_back(foundation::substring(text, match.range()));
  return out;
}

std::string trimmed(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t n = spaceAt(text, begin);
    if (n == 0) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = spaceEndingAt(text, end);
    if (start == end) break;
    end = start;
  }
  return std::string(text.substr(begin, end - begin));
}

}  // namespace zorb::appui
