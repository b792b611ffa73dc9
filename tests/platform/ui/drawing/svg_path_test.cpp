/*
 * Parses path strings with SVGPath and compares the commands with expected ones in absolute
 * coordinates. Small helpers build the expected commands; those without curves repeat their end
 * point as both control points. Arcs come out as cubic curves, so they are checked by where their
 * ends lie, within a tolerance.
 */
#include "platform/ui/drawing/svg_path.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorb::ui {
namespace {

using Kind = SVGCommand::Kind;

SVGCommand cmd(Kind kind, Point point, Point c1, Point c2) { return {point, c1, c2, kind}; }
SVGCommand move(double x, double y) { return cmd(Kind::move, {x, y}, {x, y}, {x, y}); }
SVGCommand line(double x, double y) { return cmd(Kind::line, {x, y}, {x, y}, {x, y}); }
// The point matters after a lower-case z: the cases expect the point reached before closing, (10,
// 10), though the next relative command counts from the subpath's start, so h 5 goes from (2, 3)
// to (7, 3).
SVGCommand close(double x = 0, double y = 0) { return cmd(Kind::close, {x, y}, {x, y}, {x, y}); }

TEST(SVGPathTest, ReadsCommandsIntoAbsoluteCoordinates) {
  static const struct {
    const char* text;
    std::vector<SVGCommand> expected;
  } cases[] = {
      {"", {}},
      {"M 1 2 3 4 5 6", {move(1, 2), line(3, 4), line(5, 6)}},
      {"m 1 2 3 4 5 6", {move(1, 2), line(4, 6), line(9, 12)}},
      {"1 2 3 4", {move(1, 2), line(3, 4)}},
      {"M 0 0 L 10 10 Z H 5", {move(0, 0), line(10, 10), close(), line(5, 0)}},
      {"M 2 3 L 10 10 z h 5", {move(2, 3), line(10, 10), close(10, 10), line(7, 3)}},
      {"M 2 3 L 10 10 z v 5", {move(2, 3), line(10, 10), close(10, 10), line(2, 8)}},
      {"M0 0C1 2 3 4 5 6 7", {move(0, 0), cmd(Kind::cubeCurve, {5, 6}, {1, 2}, {3, 4})}},
      {"M0 0L4 0S6 2 8 0", {move(0, 0), line(4, 0), cmd(Kind::cubeCurve, {8, 0}, {4, 0}, {6, 2})}},
      {"M0 0C1 1 3 1 4 0S7 -1 8 0",
       {move(0, 0), cmd(Kind::cubeCurve, {4, 0}, {1, 1}, {3, 1}), cmd(Kind::cubeCurve, {8, 0}, {5, -1}, {7, -1})}},
      {"M0 0Q2 2 4 0T8 0T12 0",
       {move(0, 0), cmd(Kind::quadCurve, {4, 0}, {2, 2}, {2, 2}), cmd(Kind::quadCurve, {8, 0}, {6, -2}, {6, -2}),
        cmd(Kind::quadCurve, {12, 0}, {10, 2}, {10, 2})}},
      {"M0 0q2 2 4 0t4 0",
       {move(0, 0), cmd(Kind::quadCurve, {4, 0}, {2, 2}, {2, 2}), cmd(Kind::quadCurve, {8, 0}, {6, -2}, {6, -2})}},
      {"M0 0 L1 1 Z 5 5", {move(0, 0), line(1, 1), close()}},
      {"M1e1-2.5.5,3\t4", {move(10, -2.5), line(0.5, 3)}},
  };
  // S and T mirror the control point of the curve before: (3, 1) about (4, 0) gives (5, -1), and
  // chained T commands give (6, -2), then (10, 2). After a line there is nothing to mirror, so S
  // starts from the current point. Extra pairs after M become lines, and numbers after Z are
  // dropped.
  for (const auto& c : cases) {
    EXPECT_EQ(SVGPath(c.text).commands(), c.expected) << c.text;
  }
}

TEST(SVGPathTest, ScansNumbersLikeAPathReader) {
  static const struct {
    const char* text;
    std::vector<double> expected;
  } cases[] = {
      {"", {}},
      {"1 2", {1, 2}},
      {"1-2", {1, -2}},
      {"1.5.5", {1.5, 0.5}},
      {"1e2,3E-1", {100, 0.3}},
      {"2e", {2}},
      {"+4 x -.5", {4, -0.5}},
      {"\t7\t8 ", {7, 8}},
      {"--3", {-3}},
  };
  // A sign or a second dot starts a new number, so "1.5.5" is 1.5 and 0.5. An exponent without
  // digits is dropped, and characters that fit no number are skipped.
  for (const auto& c : cases) {
    EXPECT_EQ(SVGPath::scanNumbers(c.text), c.expected) << c.text;
  }
}

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(SVGPathTest, ArcsBecomeCurvesOnTheEllipse) {
  // A half circle of radius 5 from (10, 0) to (20, 0): two quarter-turn curves.
  SVGPath path("M0 0 L10 0 A5 5 0 0 1 20 0");
  const auto& commands = path.commands();
  ASSERT_EQ(commands.size(), 4u);
  EXPECT_EQ(commands[1], line(10, 0));
  for (std::size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(commands[i].type, Kind::cubeCurve);
    EXPECT_NEAR(distance(commands[i].point, {15, 0}), 5, 1e-9);
  }
  EXPECT_NEAR(commands[3].point.x, 20, 1e-9);
  EXPECT_NEAR(commands[3].point.y, 0, 1e-9);
  // The curves meet a quarter turn along, at x 15 and 5 away from the axis. Either side passes
  // here; the mirrored arc below must take the opposite one.
  EXPECT_NEAR(std::fabs(commands[2].point.y), 5, 1e-9);

  // Relative form, the other sweep: the middle point mirrors.
  SVGPath mirroredPath("M10 0 a5 5 0 0 0 10 0");
  const auto& mirrored = mirroredPath.commands();
  ASSERT_EQ(mirrored.size(), 3u);
  EXPECT_NEAR(mirrored[1].point.y, -commands[2].point.y, 1e-9);
}

TEST(SVGPathTest, DegenerateArcs) {
  // Zero radius: a straight line; the same end point: nothing; radii too small: scaled up.
  EXPECT_EQ(SVGPath("M0 0 A0 5 0 0 1 10 0").commands(), (std::vector{move(0, 0), line(10, 0)}));
  EXPECT_EQ(SVGPath("M3 3 A5 5 0 0 1 3 3").commands(), (std::vector{move(3, 3)}));
  // A radius of 1 cannot span end points 10 apart, so it grows to 5, half that distance.
  SVGPath grownPath("M0 0 A1 1 0 0 1 10 0");
  const auto& grown = grownPath.commands();
  ASSERT_GE(grown.size(), 2u);
  EXPECT_NEAR(grown.back().point.x, 10, 1e-9);
  EXPECT_NEAR(std::fabs(grown[1].point.y), 5, 1e-9);
  // Too few numbers for an arc: dropped, as for every other command.
  EXPECT_EQ(SVGPath("M0 0 A1 1 0 0 1 10").commands(), (std::vector{move(0, 0)}));
}

}  // namespace
}  // namespace zorb::ui
