// UnitSearch: searches of UTF-16 text for a unit or a run of units that
// read four units at a time; the standard library's searches of char16_t
// text go unit by unit, and the preprocessor searches whole replies for
// the few units its steps start at many times over.
//
// Pure functions; any thread. Each answers what std::u16string_view::find
// answers.
//
//   std::size_t at = UnitSearch::find(text, u'$');
//   bool display = UnitSearch::find(text, u"$$") != std::u16string_view::npos;
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zorb::markdown {

struct UnitSearch {
  static std::size_t find(std::u16string_view text, char16_t unit, std::size_t from = 0) {
    constexpr std::uint64_t kOnes = 0x0001000100010001ULL;
    constexpr std::uint64_t kHighs = 0x8000800080008000ULL;
    const std::uint64_t pattern = kOnes * unit;
    std::size_t i = from;
    // A word whose four units hold `unit` has a lane of zeros once the
    // pattern is taken out; such a word is then read unit by unit.
    for (; i + 4 <= text.size(); i += 4) {
      std::uint64_t word;
      std::memcpy(&word, text.data() + i, sizeof word);
      const std::uint64_t x = word ^ pattern;
      if (((x - kOnes) & ~x & kHighs) != 0) break;
    }
    for (; i < text.size(); ++i) {
      if (text[i] == unit) return i;
    }
    return std::u16string_view::npos;
  }

  static std::size_t find(std::u16string_view text, std::u16string_view what, std::size_t from = 0) {
    if (what.empty()) return from <= text.size() ? from : std::u16string_view::npos;
    for (std::size_t at = find(text, what.front(), from); at != std::u16string_view::npos;
         at = find(text, what.front(), at + 1)) {
      if (text.size() - at < what.size()) break;
      if (text.compare(at, what.size(), what) == 0) return at;
    }
    return std::u16string_view::npos;
  }
};

}  // namespace zorb::markdown
