/*
 * Checks the order in which transforms combine, how they invert and how they map points, rects and
 * sizes. Expected values are worked out by hand from small inputs.
 */
#include "platform/ui/core/affine_transform.h"

#include <gtest/gtest.h>

#include <numbers>

namespace zorb::ui {
namespace {

// Sines and cosines leave rounding residue, so points are compared within a tolerance.
void expectPointNear(Point a, Point b) {
  EXPECT_NEAR(a.x, b.x, 1e-9);
  EXPECT_NEAR(a.y, b.y, 1e-9);
}

TEST(AffineTransformTest, ConcatenationAppliesTheReceiverFirst) {
  auto scaleThenMove = AffineTransform::scale(2, 2).concatenating(AffineTransform::translation(5, 0));
  auto moveThenScale = AffineTransform::translation(5, 0).concatenating(AffineTransform::scale(2, 2));
  // Scaling first gives (2,2), then the move gives (7,2); the other order goes through (6,1) to
  // (12,2).
  expectPointNear(scaleThenMove.apply(Point{1, 1}), {7, 2});
  expectPointNear(moveThenScale.apply(Point{1, 1}), {12, 2});
}

TEST(AffineTransformTest, BuildersPrependTheNewStep) {
  auto t = AffineTransform::identity().translatedBy(10, 0).scaledBy(2, 2);
  // The step added last meets the point first: 1 doubles to 2, then moves to 12. Appending the
  // steps instead would give 22.
  expectPointNear(t.apply(Point{1, 0}), {12, 0});
  auto r = AffineTransform::identity().rotatedBy(std::numbers::pi / 2);
  expectPointNear(r.apply(Point{1, 0}), {0, 1});
}

TEST(AffineTransformTest, InverseUndoesTheTransformAndSingularHasNone) {
  auto t = AffineTransform::rotation(0.3).translatedBy(4, -7).scaledBy(3, 0.5);
  auto inv = t.inverse();
  ASSERT_TRUE(inv.has_value());
  expectPointNear(inv->apply(t.apply(Point{3, 9})), {3, 9});
  auto singular = AffineTransform::scale(0, 1);
  EXPECT_FALSE(singular.inverse().has_value());
  // Without an inverse, inverted() hands back the transform itself, so a caller that must notice
  // this has to use inverse().
  EXPECT_EQ(singular.inverted(), singular);
}

TEST(AffineTransformTest, RectsMapToTheBoundingBoxAndSizesIgnoreTranslation) {
  auto t = AffineTransform::rotation(std::numbers::pi / 4).translatedBy(100, 100);
  Rect r = t.apply(Rect{0, 0, 10, 10});
  // The square's diagonal lies along the axis after a turn of 45 degrees, hence 10 times the root
  // of 2; the move doesn't affect the size.
  EXPECT_NEAR(r.width(), 10 * std::numbers::sqrt2, 1e-9);
  EXPECT_NEAR(r.height(), 10 * std::numbers::sqrt2, 1e-9);
  Size s = AffineTransform::translation(50, 50).scaledBy(2, 3).apply(Size{4, 5});
  EXPECT_EQ(s, (Size{8, 15}));
  EXPECT_TRUE(t.apply(Rect::null()).isNull());
}

}  // namespace
}  // namespace zorb::ui
