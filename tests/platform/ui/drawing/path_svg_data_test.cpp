#include <gtest/gtest.h>

#include "platform/ui/drawing/path.h"

namespace zorb::ui {
namespace {

Path lines(std::initializer_list<Point> points, bool close) {
  Path p;
  bool first = true;
  for (Point pt : points) {
    if (first) p.moveTo(pt);
    else p.addLineTo(pt);
    first = false;
  }
  if (close) p.closeSubpath();
  return p;
}

TEST(PathSvgDataTest, ReadsLinesInEveryForm) {
  static const struct {
    const char* data;
    Path expected;
  } cases[] = {
      {"M10 20 L30 40 Z", lines({{10, 20}, {30, 40}}, true)},
      // Relative commands, and numbers after a move repeat as lines.
      {"m10 20 10 0 l0 5", lines({{10, 20}, {20, 20}, {20, 25}}, false)},
      {"M1 1H5V7h-2v-3z", lines({{1, 1}, {5, 1}, {5, 7}, {3, 7}, {3, 4}}, true)},
      // Numbers run together as the grammar allows: a sign or a second dot starts a new one.
      {"M378-246 154-470l43-43", lines({{378, -246}, {154, -470}, {197, -513}}, false)},
      {"M.5.5L1e1,2", lines({{0.5, 0.5}, {10, 2}}, false)},
      // Bad data: numbers that fill no whole command are dropped, other
      // characters skipped.
      {"M0 0 L5 5 L7", lines({{0, 0}, {5, 5}}, false)},
      {"M0 0 L5 5 #L9 9", lines({{0, 0}, {5, 5}, {9, 9}}, false)},
      {"", Path()},
  };
  for (const auto& c : cases) EXPECT_EQ(Path::fromSvgData(c.data), c.expected) << c.data;
}

TEST(PathSvgDataTest, SmoothCurvesReflectThePreviousControlPoint) {
  Path quad = Path::fromSvgData("M0 0Q10 10 20 0T40 0t20 0");
  Path q;
  q.moveTo({0, 0});
  q.addQuadCurveTo({20, 0}, {10, 10});
  q.addQuadCurveTo({40, 0}, {30, -10});
  q.addQuadCurveTo({60, 0}, {50, 10});
  EXPECT_EQ(quad, q);

  Path cubic = Path::fromSvgData("M0 0C0 10 10 10 10 0S20 -10 20 0");
  Path c;
  c.moveTo({0, 0});
  c.addCurveTo({10, 0}, {0, 10}, {10, 10});
  c.addCurveTo({20, 0}, {10, -10}, {20, -10});
  EXPECT_EQ(cubic, c);

  // Without a curve before it, a smooth curve's first control is the current point.
  Path lone = Path::fromSvgData("M5 5T15 5");
  Path l;
  l.moveTo({5, 5});
  l.addQuadCurveTo({15, 5}, {5, 5});
  EXPECT_EQ(lone, l);
}

// An arc is drawn on its ellipse: a half circle of radius 10 bulges 10
// points from its chord, absolute or relative, either sweep.
TEST(PathSvgDataTest, EllipticalArcsAreDrawnAsArcs) {
  static const struct {
    const char* data;
    double bulge;  // the extreme y the half circle reaches
  } cases[] = {
      {"M0 0 A10 10 0 0 1 20 0", -10},
      {"M0 0 a10 10 0 0 0 20 0", 10},
      {"M0 0 A5 5 0 0 1 20 0", -10},  // radii too small grow to reach the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    const Rect box = Path::fromSvgData(c.data).pathBoundingBox();
    EXPECT_NEAR(box.minX(), 0, 1e-6);
    EXPECT_NEAR(box.maxX(), 20, 1e-6);
    EXPECT_NEAR(c.bulge < 0 ? box.minY() : box.maxY(), c.bulge, 0.05);
    EXPECT_NEAR(c.bulge < 0 ? box.maxY() : box.minY(), 0, 1e-6);
  }
}

}  // namespace
}  // namespace zorb::ui
