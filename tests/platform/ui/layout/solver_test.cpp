/*
 * Adds constraints to a Solver, solves, and reads the results from the Variables themselves. The
 * comparison operators on Expression build constraints, and add() tells whether one was accepted;
 * a constraint given without a strength is required.
 */
#include "platform/ui/layout/solver.h"

#include <gtest/gtest.h>

namespace zorb::ui {
namespace {

TEST(SolverTest, RequiredEqualitiesAndInequalitiesAreSatisfied) {
  Solver s;
  Variable left("left"), width("width"), right("right");
  EXPECT_TRUE(s.add(Expression(left) == 16));
  EXPECT_TRUE(s.add(Expression(right) == Expression(left) + width));
  EXPECT_TRUE(s.add(Expression(right) == 374));
  EXPECT_TRUE(s.add(Expression(width) >= 100));
  s.solve();
  EXPECT_DOUBLE_EQ(left.value(), 16);
  EXPECT_DOUBLE_EQ(width.value(), 358);
  EXPECT_DOUBLE_EQ(right.value(), 374);
}

TEST(SolverTest, HigherPriorityWinsOverAnyNumberOfLowerOnes) {
  Solver s;
  Variable w("w");
  s.add(Expression(w) == 100, Strength::fromPriority(750));
  // Summed up, five wishes at 250 would outweigh one at 750; the result must still be 100.
  for (int i = 0; i < 5; ++i) s.add(Expression(w) == 300, Strength::fromPriority(250));
  s.solve();
  EXPECT_NEAR(w.value(), 100, 1e-9);
}

TEST(SolverTest, WeakConstraintGivesWayToRequiredInequality) {
  Solver s;
  Variable x("x"), w("w");
  s.add(Expression(w) == 100);
  s.add(Expression(x) + w <= 300);
  // With w at 100, an x of 250 would break the limit of 300, so x comes as near as it can: 200.
  s.add(Expression(x) == 250, Strength::fromPriority(250));
  s.solve();
  EXPECT_NEAR(x.value(), 200, 1e-9);
}

TEST(SolverTest, ConflictingRequiredConstraintIsRejectedAndStateKept) {
  Solver s;
  Variable w("w"), h("h");
  ASSERT_TRUE(s.add(Expression(w) == 100));
  ASSERT_TRUE(s.add(Expression(h) == Expression(w) * 2));
  EXPECT_FALSE(s.add(Expression(w) == 120));
  // The first two constraints already fix h at 200, so a limit of 50 is refused, while the minimum
  // of 150 below fits.
  EXPECT_FALSE(s.add(Expression(h) <= 50));
  EXPECT_TRUE(s.add(Expression(h) >= 150));
  s.solve();
  EXPECT_DOUBLE_EQ(w.value(), 100);
  EXPECT_DOUBLE_EQ(h.value(), 200);
}

TEST(SolverTest, EqualPriorityConflictSettlesOnOneSide) {
  // Hugging and compression at the same priority pull opposite ways: the
  // result stays between the two wishes and within the required bound.
  Solver s;
  Variable w("w");
  s.add(Expression(w) <= 200);
  s.add(Expression(w) == 250, Strength::fromPriority(500));
  s.add(Expression(w) == 50, Strength::fromPriority(500));
  s.solve();
  EXPECT_GE(w.value(), 50 - 1e-9);
  EXPECT_LE(w.value(), 200 + 1e-9);
}

}  // namespace
}  // namespace zorb::ui
