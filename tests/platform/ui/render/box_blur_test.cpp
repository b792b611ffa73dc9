#include "platform/ui/render/box_blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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


// A true gaussian of `sigma`, straight from its formula, on premultiplied
// colour with transparent pixels past the edges: what the box passes stand for.
PixelBuffer gaussianByFormula(const PixelBuffer& px, double sigma) {
  const int reach = static_cast<int>(std::ceil(sigma * 4));
  std::vector<double> weights(static_cast<std::size_t>(2 * reach + 1));
  double total = 0;
  for (int i = -reach; i <= reach; ++i) {
    total += weights[static_cast<std::size_t>(i + reach)] = std::exp(-i * i / (2 * sigma * sigma));
  }
  for (double& w : weights) w /= total;
  const int w = px.width, h = px.height;
  std::vector<double> a(static_cast<std::size_t>(w) * h * 4), b(a.size(), 0.0);
  for (int i = 0; i < w * h; ++i) {
    const double alpha = px.rgba[static_cast<std::size_t>(i) * 4 + 3];
    for (int c = 0; c < 3; ++c) {
      a[static_cast<std::size_t>(i) * 4 + c] = px.rgba[static_cast<std::size_t>(i) * 4 + c] * alpha / 255;
    }
    a[static_cast<std::size_t>(i) * 4 + 3] = alpha;
  }
  const auto pass = [&](const std::vector<double>& in, std::vector<double>& out, bool alongRows) {
    std::fill(out.begin(), out.end(), 0.0);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int k = -reach; k <= reach; ++k) {
          const int sx = alongRows ? x + k : x, sy = alongRows ? y : y + k;
          if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
          for (int c = 0; c < 4; ++c)
            out[(static_cast<std::size_t>(y) * w + x) * 4 + c] +=
                weights[static_cast<std::size_t>(k + reach)] * in[(static_cast<std::size_t>(sy) * w + sx) * 4 + c];
        }
  };
  pass(a, b, true);
  pass(b, a, false);
  PixelBuffer out(w, h);
  for (int i = 0; i < w * h; ++i) {
    const double* p = &a[static_cast<std::size_t>(i) * 4];
    const double alpha = std::clamp(p[3], 0.0, 255.0);
    std::uint8_t* q = &out.rgba[static_cast<std::size_t>(i) * 4];
    q[3] = static_cast<std::uint8_t>(std::lround(alpha));
    for (int c = 0; c < 3; ++c) {
      q[c] = static_cast<std::uint8_t>(std::lround(alpha > 0 ? std::clamp(p[c] * 255 / alpha, 0.0, 255.0) : 0.0));
    }
  }
  return out;
}

// Sharp stripes and a block of colour, detail a wide blur must not leave
// behind in steps or seams, with `margin` clear pixels around them, as a
// blurred drawing has room around it to spread into.
PixelBuffer stripes(int margin) {
  const int w = 80, h = 60;
  PixelBuffer px(w + 2 * margin, h + 2 * margin);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if ((x / 7) % 2 == 0) px.set(margin + x, margin + y, {230, 30, 60, 255});
      if (x > w / 2 && y > h / 3) px.set(margin + x, margin + y, {20, 90, 240, 200});
    }
  return px;
}

// A wide blur, worked out on blocks of pixels, still gives the gaussian: no
// channel of any pixel more than about 3 % from it, as with a narrow blur's
// box passes on every pixel (a sigma of 6; they stay within 5 levels).
TEST(GaussianBlurTest, AWideBlurStaysAsCloseToTheGaussianAsANarrowOne) {
  for (double sigma : {6.0, 9.0, 12.0, 16.0, 25.0, 40.0}) {
    SCOPED_TRACE(sigma);
    const PixelBuffer source = stripes(static_cast<int>(std::ceil(sigma * 3)));
    PixelBuffer blurred = source;
    gaussianBlur(blurred, sigma);
    const PixelBuffer expected = gaussianByFormula(source, sigma);
    int worstAlpha = 0, worstColour = 0;
    for (int y = 0; y < source.height; ++y)
      for (int x = 0; x < source.width; ++x) {
        const auto p = blurred.at(x, y), q = expected.at(x, y);
        worstAlpha = std::max(worstAlpha, std::abs(p[3] - q[3]));
        if (q[3] < 32) continue;
        for (int c = 0; c < 3; ++c) worstColour = std::max(worstColour, std::abs(p[c] - q[c]));
      }
    EXPECT_LE(worstAlpha, 6);
    EXPECT_LE(worstColour, 8);
  }
}

}  // namespace
}  // namespace zorb::ui
