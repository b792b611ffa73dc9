// The speak button's mesh at chosen dates and levels, the hue drift and its
// wrap-around, the level's glow, shadow and scale, the bubble corners by
// side, and the mesh drawn by cairo.
#include "app/imagegen/input/speak_button_background.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/ui/core/pixel_buffer.h"

namespace zorb::imagegen {
namespace {

constexpr double kDate = 1.7e9;  // a present-day date

TEST(SpeakButtonBackgroundTest, LevelZeroLeavesTheVerticesOnTheGrid) {
  const auto points = animatedPoints(kDate + 12.345, 0);
  for (std::size_t i = 0; i < 9; ++i) {
    EXPECT_EQ(points[i], meshBasePoints()[i]) << i;
  }
}

TEST(SpeakButtonBackgroundTest, VerticesHoldStillBetweenLevelChangesAndMoveWithTheLevel) {
  // Within one 128-second step of a 32-bit date the vertices do not move.
  const double step = 128.0 * std::floor(kDate / 128.0);
  const auto a = animatedPoints(step + 10, 0.4);
  const auto b = animatedPoints(step + 50, 0.4);
  EXPECT_EQ(a, b);
  const auto c = animatedPoints(step + 10, 0.8);
  EXPECT_NE(a, c);
  for (std::size_t i = 0; i < 9; ++i) {
    // Never further than the level's size from the base point.
    EXPECT_LE(std::abs(c[i].first - meshBasePoints()[i].first), 0.8f * 0.045f + 1e-6f);
    EXPECT_LE(std::abs(c[i].second - meshBasePoints()[i].second), 0.8f * 0.045f + 1e-6f);
  }
  EXPECT_NE(animatedPoints(step + 10, 0.4), animatedPoints(step + 140, 0.4));
}

TEST(SpeakButtonBackgroundTest, HuesDriftWithTimeWithinThreeHundredthsAndWrap) {
  const auto now = animatedColors(kDate);
  const auto later = animatedColors(kDate + 1.5);
  bool moved = false;
  for (std::size_t i = 0; i < 9; ++i) {
    const HSBColor base = toHSB(meshBaseColors()[i]);
    const HSBColor drifted = toHSB(now[i]);
    double d = std::abs(drifted.hue - base.hue);
    d = std::min(d, 1 - d);
    EXPECT_LE(d, 0.03 + 1e-9) << i;
    EXPECT_NEAR(drifted.saturation, base.saturation, 1e-9);
    EXPECT_NEAR(drifted.brightness, base.brightness, 1e-9);
    moved = moved || toHSB(later[i]).hue != drifted.hue;
  }
  EXPECT_TRUE(moved);
  // Vertex 0's hue is near 0.027; at cos = -1 it moves to just under 1,
  // a red hue rather than a jump.
  const double pi = std::acos(-1.0);
  const auto wrapped = animatedColors(pi);  // cos(pi + 0) = -1 for vertex 0
  const HSBColor h = toHSB(wrapped[0]);
  EXPECT_GT(h.hue, 0.99);
  EXPECT_GT(wrapped[0].red(), 0.9);
  EXPECT_LT(wrapped[0].green(), 0.2);
}

TEST(SpeakButtonBackgroundTest, LevelSetsGlowShadowAndScale) {
  struct Case {
    double level, glow, shadow, scale;
  };
  const Case cases[] = {{0, 0, 0, 1}, {0.25, 0.5, 0.125, 1.075}, {0.5, 1, 0.25, 1.15}, {1, 2, 0.5, 1.15}};
  for (const auto& c : cases) {
    const LevelEffects e = levelEffects(c.level);
    EXPECT_DOUBLE_EQ(e.glowOpacity, c.glow) << c.level;
    EXPECT_DOUBLE_EQ(e.shadowOpacity, c.shadow) << c.level;
    EXPECT_DOUBLE_EQ(e.scale, c.scale) << c.level;
  }
}

TEST(SpeakButtonBackgroundTest, BubbleHasItsSmallCornerOnItsOwnSide) {
  EXPECT_EQ(bubbleCorners(true), (BubbleCorners{18, 18, 9, 18}));
  EXPECT_EQ(bubbleCorners(false), (BubbleCorners{18, 18, 18, 9}));
  // The outline of a trailing bubble comes closer to its bottom-right
  // corner than to its bottom-left one.
  auto outline = bubbleShape(true).outline(100, 40);
  auto nearest = [&](double x, double y) {
    double best = 1e9;
    for (auto [px, py] : outline) best = std::min(best, std::hypot(px - x, py - y));
    return best;
  };
  EXPECT_LT(nearest(100, 40), nearest(0, 40));
}

TEST(SpeakButtonBackgroundTest, MeshIsDrawnWithItsVertexColours) {
  ui::MeshGradient mesh;
  mesh.points = ui::MeshGradient::regularGrid(3, 3);
  const ui::Color red(1, 0, 0), blue(0, 0, 1);
  mesh.colors = {red, red, red, red, red, blue, blue, blue, blue};
  mesh.background = ui::Color(0, 1, 0);
  ui::Image picture = ui::renderMeshGradient(mesh, {40, 40}, 1);
  const auto* pixels = picture.pixels();
  ASSERT_NE(pixels, nullptr);
  auto at = [&](int x, int y) { return pixels->at(x, y); };
  EXPECT_GT(at(2, 2)[0], 240);   // top left: red
  EXPECT_GT(at(37, 37)[2], 240);  // bottom right: blue
  const auto middle = at(20, 30);
  EXPECT_GT(middle[0], 40);  // a blend between the rows
  EXPECT_GT(middle[2], 40);
  EXPECT_LT(middle[1], 10);  // no background shows through

  // An invalid mesh draws its background.
  mesh.colors.resize(2);
  auto plain = ui::renderMeshGradient(mesh, {10, 10}, 1);
  EXPECT_GT(plain.pixels()->at(5, 5)[1], 240);
}

}  // namespace
}  // namespace zorb::imagegen
