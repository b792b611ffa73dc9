// Size: a width and a height, in points.
//
// A plain value; any thread. Negative values are allowed (as in rectangles
// that are not standardized); callers that need a positive extent use Rect.
//
//   Size s{320, 44};
#pragma once

namespace zorb::ui {

struct Size {
  double width = 0;
  double height = 0;

  static constexpr Size zero() { return {}; }

  constexpr bool operator==(const Size&) const = default;
};

}  // namespace zorb::ui
