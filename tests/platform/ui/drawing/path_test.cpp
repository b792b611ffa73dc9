/*
 * Checks the geometry of Path by building small outlines and comparing bounds, containment,
 * element sequences and trimmed lengths with values worked out by hand. Coordinates are in screen
 * orientation, with y growing downwards, which decides what clockwise means for arcs. Tight bounds
 * come from pathBoundingBox, while boundingBox also takes in the control points. The tests share
 * no state, only two helpers: one compares rectangles within a tolerance, the other measures
 * outlines made of lines.
 */
#include "platform/ui/drawing/path.h"

#include <gtest/gtest.h>

#include <cmath>

#include <numbers>

namespace zorb::ui {
namespace {

void expectRectNear(const Rect& a, const Rect& b, double eps = 1e-6) {
  EXPECT_NEAR(a.minX(), b.minX(), eps);
  EXPECT_NEAR(a.minY(), b.minY(), eps);
  EXPECT_NEAR(a.width(), b.width(), eps);
  EXPECT_NEAR(a.height(), b.height(), eps);
}

// The radius of 500 far exceeds the 44-point height, so it must be limited for the outline to stay
// within r. The negative size names the same rectangle from its opposite corner: 110 - 100 = 10
// and 64 - 44 = 20.
TEST(PathTest, ShapesHaveTheirRectAsTightBounds) {
  const Rect r{10, 20, 100, 44};
  static const struct {
    const char* name;
    Path path;
  } cases[] = {
      {"rect", Path::rect(r)},
      {"circular corners", Path::roundedRect(r, 12)},
      {"continuous corners", Path::roundedRect(r, 12, CornerStyle::continuous)},
      {"oversized radius", Path::roundedRect(r, 500, CornerStyle::continuous)},
      {"ellipse", Path::ellipse(r)},
      {"capsule", Path::capsule(r)},
      {"negative size", Path::rect({110, 64, -100, -44})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRectNear(c.path.pathBoundingBox(), r);
    EXPECT_EQ(c.path.elements().back().type, PathElementType::closeSubpath);
  }
}

TEST(PathTest, CornersAreCutAndContinuousCornersReachFurtherAlongTheEdge) {
  Rect r{0, 0, 100, 100};
  Path circular = Path::roundedRect(r, 20);
  Path continuous = Path::roundedRect(r, 20, CornerStyle::continuous);
  EXPECT_TRUE(circular.contains({50, 50}));
  // The corner circle is centred on (20, 20), and (1, 1) lies about 26.9 from it, beyond the
  // radius of 20.
  EXPECT_FALSE(circular.contains({1, 1}));
  EXPECT_FALSE(continuous.contains({1, 1}));
  // The circular corner starts 20 from the corner, the continuous one ~30.6.
  EXPECT_EQ(circular.elements()[0].points[0], (Point{20, 0}));
  EXPECT_NEAR(continuous.elements()[0].points[0].x, 30.573, 1e-3);
  // At 25 along the top edge the circular outline is straight, the continuous one still curving.
  EXPECT_TRUE(circular.contains({25, 0.2}));
  EXPECT_FALSE(continuous.contains({3, 3}));
}

TEST(PathTest, ArcsFollowTheScreenDirection) {
  Path cw;
  cw.addArc({0, 0}, 10, 0, std::numbers::pi / 2, true);
  ASSERT_EQ(cw.elements().size(), 2u);  // move + one quarter curve
  EXPECT_NEAR(cw.currentPoint()->x, 0, 1e-9);
  EXPECT_NEAR(cw.currentPoint()->y, 10, 1e-9);
  expectRectNear(cw.pathBoundingBox(), {0, 0, 10, 10});

  Path ccw;
  // Three quarter turns remain in this direction, so a move and three curves make four elements,
  // and the arc touches all four extremes of the circle.
  ccw.addArc({0, 0}, 10, 0, std::numbers::pi / 2, false);  // the long way round
  EXPECT_EQ(ccw.elements().size(), 4u);
  expectRectNear(ccw.pathBoundingBox(), {-10, -10, 20, 20});

  Path joined;
  joined.moveTo({-20, 0});
  // The current point is joined to the arc's start at (-10, 0) by a line; the arc then passes over
  // the top, through (0, -10).
  joined.addArc({0, 0}, 10, std::numbers::pi, 0, true);
  EXPECT_EQ(joined.elements()[1].type, PathElementType::lineTo);
  expectRectNear(joined.pathBoundingBox(), {-20, -10, 30, 10});
}

TEST(PathTest, FillRulesDifferForNestedSubpaths) {
  Path donut;
  // Both rectangles wind the same way, so (15, 15) has winding number 2: non-zero counts it
  // inside, even-odd outside.
  donut.addRect({0, 0, 30, 30});
  donut.addRect({10, 10, 10, 10});
  EXPECT_TRUE(donut.contains({15, 15}, FillRule::nonZero));
  EXPECT_FALSE(donut.contains({15, 15}, FillRule::evenOdd));
  EXPECT_TRUE(donut.contains({5, 5}, FillRule::evenOdd));
  EXPECT_FALSE(donut.contains({35, 5}));
  // An open subpath is filled as if closed.
  Path triangle;
  triangle.moveTo({0, 0});
  triangle.addLineTo({10, 0});
  triangle.addLineTo({0, 10});
  EXPECT_TRUE(triangle.contains({2, 2}));
  EXPECT_FALSE(triangle.contains({8, 8}));
}

TEST(PathTest, BoundsTransformsAndImplicitStarts) {
  Path curve;
  curve.moveTo({0, 0});
  curve.addCurveTo({30, 0}, {0, 30}, {30, 30});
  expectRectNear(curve.boundingBox(), {0, 0, 30, 30});
  // At t = 0.5 the curve peaks at 0.75 × 30 = 22.5, short of its control points at 30.
  expectRectNear(curve.pathBoundingBox(), {0, 0, 30, 22.5});
  Path quad;
  quad.moveTo({0, 0});
  quad.addQuadCurveTo({20, 0}, {10, 20});
  expectRectNear(quad.pathBoundingBox(), {0, 0, 20, 10});
  EXPECT_TRUE(Path().boundingBox().isNull());

  // The scale acts before the translation: the far corner goes from 10 to 20, then to 25.
  Path moved = Path::rect({0, 0, 10, 10}).applying(
      AffineTransform::identity().translatedBy(5, 5).scaledBy(2, 2));
  expectRectNear(moved.pathBoundingBox(), {5, 5, 20, 20});

  Path implicit;
  // With no current point, the line's own target becomes the subpath's start, so closing returns
  // to (3, 4).
  implicit.addLineTo({3, 4});
  EXPECT_EQ(implicit.elements()[0].type, PathElementType::moveTo);
  implicit.closeSubpath();
  EXPECT_EQ(implicit.currentPoint(), (Point{3, 4}));
}

// Length of a path made of lines, and the point where it ends.
double lineLength(const Path& p) {
  double length = 0;
  Point at;
  for (const PathElement& e : p.elements()) {
    // Only lineTo adds length; other elements just move the position on, so a curve would count as
    // nothing.
    if (e.type == PathElementType::lineTo) length += std::hypot(e.points[0].x - at.x, e.points[0].y - at.y);
    at = e.end();
  }
  return length;
}

TEST(PathTest, TrimsFollowTheOutlineByLength) {
  Path square = Path::rect({0, 0, 10, 10});  // 40 around
  EXPECT_EQ(square.trimmed(0, 1), square);
  EXPECT_TRUE(square.trimmed(0, 0).isEmpty());
  EXPECT_TRUE(square.trimmed(0.7, 0.3).isEmpty());
  Path half = square.trimmed(0, 0.5);
  EXPECT_NEAR(lineLength(half), 20, 1e-9);
  EXPECT_EQ(half.elements().back().end(), (Point{10, 10}));
  // Of the 40 around, the trim keeps 5 to 15: from halfway along the top edge to halfway down the
  // right one.
  Path middle = square.trimmed(0.125, 0.375);
  EXPECT_EQ(middle.elements().front().points[0], (Point{5, 0}));
  EXPECT_EQ(middle.elements().back().end(), (Point{10, 5}));

  // A second subpath starts with a move, not a line across the gap.
  Path two;
  two.moveTo({0, 0});
  two.addLineTo({10, 0});
  two.moveTo({0, 5});
  two.addLineTo({10, 5});
  // The 20 points of line are kept from 5 to 15, half of either subpath.
  Path both = two.trimmed(0.25, 0.75);
  ASSERT_EQ(both.elements().size(), 4u);
  EXPECT_EQ(both.elements()[2].type, PathElementType::moveTo);
  EXPECT_NEAR(lineLength(both), 10, 1e-9);

  // Curves are measured along their course.
  Path arc;
  arc.addArc({0, 0}, 10, 0, 3.14159265358979323846, true);
  // Half the arc is 5π, about 15.71. The trimmed curve must come back as lines for lineLength to
  // see it, and the tolerance allows for chords being shorter than the curve.
  EXPECT_NEAR(lineLength(arc.trimmed(0, 0.5)), 3.14159265358979323846 * 5, 0.05);
}

}  // namespace
}  // namespace zorb::ui
