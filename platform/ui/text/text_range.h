// TextRange: a range of UTF-16 code units in a string (location and length),
// the unit in which attributed strings and text layout count characters.
//
//   TextRange r{2, 3};  // units 2, 3 and 4; r.end() == 5
#pragma once

#include <algorithm>
#include <cstddef>

namespace zorb::ui {

struct TextRange {
  size_t location = 0;
  size_t length = 0;

  constexpr size_t end() const { return location + length; }
  constexpr bool empty() const { return length == 0; }
  constexpr bool contains(size_t index) const { return index >= location && index < end(); }
  // The overlap, empty (at the later start) when the ranges do not meet.
  constexpr TextRange intersection(TextRange o) const {
    size_t s = std::max(location, o.location);
    size_t e = std::min(end(), o.end());
    return e > s ? TextRange{s, e - s} : TextRange{s, 0};
  }
  // The same range clamped to a string of `size` units.
  constexpr TextRange clamped(size_t size) const {
    size_t s = std::min(location, size);
    return {s, std::min(length, size - s)};
  }

  constexpr bool operator==(const TextRange&) const = default;
};

}  // namespace zorb::ui
