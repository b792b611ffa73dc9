/*
 * Rectangle arithmetic is checked with literal values, mostly through tables whose rows hold the
 * input and the expected result. A negative size describes the same area as its standardized form,
 * and the operations must treat it so. The null rectangle stands for no area at all and is kept
 * apart from empty ones, which still have a position.
 */
#include "platform/ui/core/rect.h"

#include <gtest/gtest.h>

namespace zorb::ui {
namespace {

TEST(RectTest, AccessorsWorkOnTheStandardizedRect) {
  Rect r{10, 20, -4, -6};
  // From x = 10 a width of -4 reaches back to 6, so the rectangle spans 6 to 10, and 14 to 20
  // vertically.
  EXPECT_EQ(r.minX(), 6);
  EXPECT_EQ(r.maxX(), 10);
  EXPECT_EQ(r.midX(), 8);
  EXPECT_EQ(r.minY(), 14);
  EXPECT_EQ(r.maxY(), 20);
  EXPECT_EQ(r.width(), 4);
  EXPECT_EQ(r.height(), 6);
  EXPECT_EQ(r.standardized(), (Rect{6, 14, 4, 6}));
}

TEST(RectTest, BinaryOperationsFollowThePlatformRules) {
  const Rect null = Rect::null();
  // Touching edges give an intersection of zero width that is not null, yet `intersects` is false.
  // A null operand adds nothing to a union, while an empty one still adds its origin: (0, 0) with
  // {5, 5, 5, 5} gives {0, 0, 10, 10}.
  static const struct {
    const char* name;
    Rect a, b;
    Rect unionRect, intersection;
    bool intersects;
  } cases[] = {
      {"overlap", {0, 0, 10, 10}, {5, 5, 10, 10}, {0, 0, 15, 15}, {5, 5, 5, 5}, true},
      {"disjoint", {0, 0, 10, 10}, {20, 0, 5, 5}, {0, 0, 25, 10}, null, false},
      {"shared edge", {0, 0, 10, 10}, {10, 0, 10, 10}, {0, 0, 20, 10}, {10, 0, 0, 10}, false},
      {"contained", {0, 0, 10, 10}, {2, 2, 3, 3}, {0, 0, 10, 10}, {2, 2, 3, 3}, true},
      {"negative size", {10, 10, -10, -10}, {5, 5, 10, 10}, {0, 0, 15, 15}, {5, 5, 5, 5}, true},
      {"null operand", null, {1, 2, 3, 4}, {1, 2, 3, 4}, null, false},
      {"empty operand", {0, 0, 0, 0}, {5, 5, 5, 5}, {0, 0, 10, 10}, null, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.a.unionWith(c.b), c.unionRect);
    // The union must not depend on the order of its operands.
    EXPECT_EQ(c.b.unionWith(c.a), c.unionRect);
    EXPECT_EQ(c.a.intersection(c.b), c.intersection);
    EXPECT_EQ(c.a.intersects(c.b), c.intersects);
  }
}

TEST(RectTest, UnaryOperationsFollowThePlatformRules) {
  // Integral rounds the edges, not the size: y runs from 1.2 to 3.7, so it becomes 1 to 4 and the
  // height 3. Edge insets may leave a negative width, 10 - 6 - 12 = -8, where `insetBy` gives
  // null.
  static const struct {
    const char* name;
    Rect in, out;
    Rect (*op)(const Rect&);
  } cases[] = {
      {"inset", {0, 0, 100, 40}, {10, 5, 80, 30}, [](const Rect& r) { return r.insetBy(10, 5); }},
      {"negative inset grows", {0, 0, 10, 10}, {-2, -2, 14, 14},
       [](const Rect& r) { return r.insetBy(-2, -2); }},
      {"inset past zero is null", {0, 0, 10, 10}, Rect::null(),
       [](const Rect& r) { return r.insetBy(6, 0); }},
      {"inset standardizes", {10, 10, -10, -10}, {1, 1, 8, 8},
       [](const Rect& r) { return r.insetBy(1, 1); }},
      {"offset", {1, 2, 3, 4}, {11, 22, 3, 4}, [](const Rect& r) { return r.offsetBy(10, 20); }},
      {"offset keeps null", Rect::null(), Rect::null(),
       [](const Rect& r) { return r.offsetBy(1, 1); }},
      {"integral", {0.5, 1.2, 10, 2.5}, {0, 1, 11, 3}, [](const Rect& r) { return r.integral(); }},
      {"integral negative", {-0.5, -1.5, 1, 1}, {-1, -2, 2, 2},
       [](const Rect& r) { return r.integral(); }},
      {"edge insets do not clamp", {0, 0, 10, 10}, {6, 1, -8, 6},
       [](const Rect& r) { return r.inset(EdgeInsets{1, 6, 3, 12}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.op(c.in), c.out);
  }
}

TEST(RectTest, ContainmentIsHalfOpen) {
  Rect r{0, 0, 10, 10};
  EXPECT_TRUE(r.contains(Point{0, 0}));
  EXPECT_TRUE(r.contains(Point{9.99, 9.99}));
  EXPECT_FALSE(r.contains(Point{10, 5}));
  EXPECT_FALSE(r.contains(Point{5, 10}));
  EXPECT_FALSE(Rect::null().contains(Point{0, 0}));
  // Half-open edges apply to points; a rectangle contains itself although its far corner is not a
  // contained point.
  EXPECT_TRUE(r.contains(Rect{0, 0, 10, 10}));
  EXPECT_FALSE(r.contains(Rect{5, 5, 10, 1}));
}

TEST(RectTest, NullAndEmptyAreDistinguished) {
  EXPECT_TRUE(Rect::null().isNull());
  EXPECT_TRUE(Rect::null().isEmpty());
  EXPECT_FALSE(Rect::zero().isNull());
  EXPECT_TRUE(Rect::zero().isEmpty());
  // One side of zero is enough to be empty.
  EXPECT_TRUE((Rect{0, 0, 5, 0}).isEmpty());
  EXPECT_TRUE(Rect::infinite().isInfinite());
  EXPECT_TRUE(Rect::null().integral().isNull());
}

TEST(RectTest, DividedSplitsFromEachEdgeAndClamps) {
  Rect r{0, 0, 100, 50};
  // The first of the pair is the slice at the named edge, the second what remains.
  EXPECT_EQ(r.divided(30, RectEdge::minX), std::make_pair(Rect{0, 0, 30, 50}, Rect{30, 0, 70, 50}));
  EXPECT_EQ(r.divided(30, RectEdge::maxX), std::make_pair(Rect{70, 0, 30, 50}, Rect{0, 0, 70, 50}));
  EXPECT_EQ(r.divided(10, RectEdge::maxY), std::make_pair(Rect{0, 40, 100, 10}, Rect{0, 0, 100, 40}));
  // 80 is more than the height of 50, so the slice takes everything and the remainder has zero
  // height at y = 50.
  EXPECT_EQ(r.divided(80, RectEdge::minY), std::make_pair(Rect{0, 0, 100, 50}, Rect{0, 50, 100, 0}));
}

}  // namespace
}  // namespace zorb::ui
