// Conversions between UTF-8 and UTF-16 (on ICU) and grapheme-cluster
// boundaries. Invalid input is replaced by U+FFFD, never rejected.
//
// Free functions; any thread.
//
//   std::u16string s = toUtf16("héllo 👋");  // 8 units
//   graphemeBoundaries(s);                   // {0,1,2,3,4,5,6,8}
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorb::ui {

inline constexpr char16_t kObjectReplacementCharacter = u'\uFFFC';
inline constexpr char16_t kEllipsis = u'\u2026';

std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);
// Offsets of every grapheme-cluster start plus the end of the text; {0} for
// an empty text.
std::vector<size_t> graphemeBoundaries(std::u16string_view text);

}  // namespace zorb::ui
