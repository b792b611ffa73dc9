// UnitPoint: a point in a unit square, used for anchors and gradient ends.
//
// A plain value; any thread. (0, 0) is the top-leading corner and (1, 1) the
// bottom-trailing one in a left-to-right layout.
//
//   Point p = UnitPoint::bottomTrailing().in(Rect{0, 0, 100, 50});  // {100, 50}
#pragma once

#include "platform/ui/core/rect.h"

namespace zorb::ui {

struct UnitPoint {
  double x = 0;
  double y = 0;

  static constexpr UnitPoint zero() { return {0, 0}; }
  static constexpr UnitPoint center() { return {0.5, 0.5}; }
  static constexpr UnitPoint leading() { return {0, 0.5}; }
  static constexpr UnitPoint trailing() { return {1, 0.5}; }
  static constexpr UnitPoint top() { return {0.5, 0}; }
  static constexpr UnitPoint bottom() { return {0.5, 1}; }
  static constexpr UnitPoint topLeading() { return {0, 0}; }
  static constexpr UnitPoint topTrailing() { return {1, 0}; }
  static constexpr UnitPoint bottomLeading() { return {0, 1}; }
  static constexpr UnitPoint bottomTrailing() { return {1, 1}; }

  // The point this unit point names inside `rect`.
  constexpr Point in(const Rect& rect) const {
    return {rect.origin.x + x * rect.size.width, rect.origin.y + y * rect.size.height};
  }

  constexpr bool operator==(const UnitPoint&) const = default;
};

}  // namespace zorb::ui
