/*
 * Checks the plain geometry of the shimmer band in unit coordinates, where 0 and 1 are the edges
 * of the view.
 */
#include "app/ui/shimmer.h"

#include <gtest/gtest.h>

namespace zorb::appui {
namespace {

using D = Shimmer::Direction;

TEST(ShimmerTest, BandSweepsFromBeforeTheLeadingEdgeToPastTheTrailingEdge) {
  // A band of 0.8 starts that far before the view, at -0.8, and ends that far past it, at 1 + 0.8
  // = 1.8.
  const double min = Shimmer::minimum(0.8), max = Shimmer::maximum(0.8);
  EXPECT_DOUBLE_EQ(min, -0.8);
  EXPECT_DOUBLE_EQ(max, 1.8);
  struct Case {
    D direction;
    bool rtl, initial;
    Shimmer::Points points;
  };
  // Right to left swaps the horizontal points, but leaves the vertical ones as they are.
  const Case cases[] = {
      {D::vertical, false, true, {{0.5, min}, {0.5, 0}}},   {D::vertical, true, false, {{0.5, 1}, {0.5, max}}},
      {D::horizontal, false, true, {{min, 0.5}, {0, 0.5}}}, {D::horizontal, false, false, {{1, 0.5}, {max, 0.5}}},
      {D::horizontal, true, true, {{max, 0.5}, {1, 0.5}}},  {D::horizontal, true, false, {{0, 0.5}, {min, 0.5}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Shimmer::points(c.direction, c.rtl, c.initial, min, max), c.points)
        << static_cast<int>(c.direction) << c.rtl << c.initial;
  }
  EXPECT_TRUE(Shimmer::isShimmering(true, true));
  EXPECT_FALSE(Shimmer::isShimmering(true, false));
  EXPECT_FALSE(Shimmer::isShimmering(false, true));
}

}  // namespace
}  // namespace zorb::appui
