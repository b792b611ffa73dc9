#include "platform/ui/render/box_blur.h"

#include <gtest/gtest.h>

namespace zorb::ui {
namespace {

// Equal within a step per channel: the two directions add their sums in
// another order, so a value may round the other way. Colour is compared
// where there is enough of a pixel for it to be more than rounding.
void expectNear(const PixelBuffer& a, const PixelBuffer& b) {
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      const auto p = a.at(x, y), q = b.at(x, y);
      ASSERT_NEAR(p[3], q[3], 1) << x << "," << y;
      if (p[3] < 32) continue;
      for (int c = 0; c < 3; ++c) ASSERT_NEAR(p[c], q[c], 2) << x << "," << y << " channel " << c;
    }
  }
}

PixelBuffer transposed(const PixelBuffer& px) {
  PixelBuffer out(px.height, px.width);
  for (int y = 0; y < px.height; ++y)
    for (int x = 0; x < px.width; ++x) out.set(y, x, px.at(x, y));
  return out;
}

// Coloured dots inside and on the edges of a clear bitmap that is wider than tall.
PixelBuffer dots() {
  PixelBuffer px(37, 23);
  px.set(5, 4, {200, 40, 10, 255});
  px.set(30, 18, {10, 90, 250, 128});
  px.set(15, 22, {250, 250, 0, 255});
  px.set(36, 8, {0, 200, 200, 255});
  return px;
}

// Rows and columns blur alike, whichever way the bitmap lies: blurring the
// transposed bitmap gives the transposed blur (a pass that walked a column
// wrongly, or stopped short of its end, would not).
TEST(GaussianBlurTest, RowsAndColumnsBlurAlike) {
  for (double sigma : {1.5, 3.0, 9.0}) {
    SCOPED_TRACE(sigma);
    PixelBuffer straight = dots();
    gaussianBlur(straight, sigma);
    PixelBuffer across = transposed(dots());
    gaussianBlur(across, sigma);
    expectNear(transposed(across), straight);
    EXPECT_FALSE(straight == dots());
  }
}

// A dot spreads evenly around itself, keeps its colour where anything of it
// shows (transparent neighbours do not darken it), and is faintest far away.
TEST(GaussianBlurTest, ADotSpreadsEvenlyAndKeepsItsColour) {
  PixelBuffer px(21, 21);
  px.set(10, 10, {0, 160, 80, 255});
  gaussianBlur(px, 2);
  const auto centre = px.at(10, 10);
  EXPECT_GT(centre[3], px.at(12, 10)[3]);
  EXPECT_GT(px.at(12, 10)[3], px.at(15, 10)[3]);
  for (auto [dx, dy] : {std::pair{3, 0}, {0, 3}, {2, 2}}) {
    EXPECT_EQ(px.at(10 + dx, 10 + dy), px.at(10 - dx, 10 - dy)) << dx << "," << dy;
    EXPECT_EQ(px.at(10 + dx, 10 - dy), px.at(10 - dx, 10 + dy)) << dx << "," << dy;
  }
  for (int x = 6; x <= 14; ++x) {
    const auto p = px.at(x, 10);
    if (p[3] < 8) continue;  // too faint for its colour to round back exactly
    EXPECT_NEAR(p[0], 0, 2) << x;
    EXPECT_NEAR(p[1], 160, 2) << x;
    EXPECT_NEAR(p[2], 80, 2) << x;
  }
  EXPECT_EQ(px.at(0, 0)[3], 0);
}

}  // namespace
}  // namespace zorb::ui
