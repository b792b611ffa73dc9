// EdgeInsets: distances inward from the four edges of a rectangle.
//
// A plain value; any thread. `left`/`right` are physical edges; insets given
// as leading/trailing are turned into them with `directional`.
//
//   EdgeInsets padding{8, 16, 8, 16};
//   Rect inner = frame.inset(padding);
#pragma once

#include "platform/ui/core/layout_direction.h"

namespace zorb::ui {

struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;

  static constexpr EdgeInsets zero() { return {}; }
  static constexpr EdgeInsets all(double v) { return {v, v, v, v}; }
  static constexpr EdgeInsets symmetric(double horizontal, double vertical) {
    return {vertical, horizontal, vertical, horizontal};
  }
  // Insets given as leading/trailing, resolved to left/right for `direction`.
  static constexpr EdgeInsets directional(double top, double leading, double bottom,
                                          double trailing,
                                          LayoutDirection direction = LayoutDirection::leftToRight) {
    return direction == LayoutDirection::leftToRight
               ? EdgeInsets{top, leading, bottom, trailing}
               : EdgeInsets{top, trailing, bottom, leading};
  }

  constexpr double horizontal() const { return left + right; }
  constexpr double vertical() const { return top + bottom; }

  constexpr EdgeInsets operator+(const EdgeInsets& o) const {
    return {top + o.top, left + o.left, bottom + o.bottom, right + o.right};
  }
  constexpr bool operator==(const EdgeInsets&) const = default;
};

}  // namespace zorb::ui
