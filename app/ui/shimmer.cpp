/*
 * Picks the gradient's two ends for each case, holding the other axis at 0.5; layout direction
 * matters only to a horizontal sweep.
 */
#include "app/ui/shimmer.h"

namespace zorb::appui {

Shimmer::Points Shimmer::points(Direction direction, bool rightToLeft, bool initial, double min, double max) {
  if (direction == Direction::vertical) {
    return initial ? Points{{0.5, min}, {0.5, 0}} : Points{{0.5, 1}, {0.5, max}};
  }
  if (!rightToLeft) {
    return initial ? Points{{min, 0.5}, {0, 0.5}} : Points{{1, 0.5}, {max, 0.5}};
  }
  // Mirrors the left-to-right sweep: with -0.8 and 1.8, a start of x from -0.8 to 0 becomes 1.8 to
  // 1.
  return initial ? Points{{max, 0.5}, {1, 0.5}} : Points{{0, 0.5}, {min, 0.5}};
}

}  // namespace zorb::appui
