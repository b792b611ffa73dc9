/*
 * Exercises the selection logic of a combo box without views, by feeding drag points to the model
 * and asking the rows for their state. The model holds the current point and whether the drag has
 * turned into a scroll, and each row remembers from one evaluation to the next whether it was
 * active. A release is therefore noticed only if a row was evaluated during the drag and again
 * after it.
 */
#include "app/ui/combo_box_model.h"

#include <gtest/gtest.h>

#include <vector>

namespace zorb::appui {
namespace {

using State = ComboBoxItemState;

// A card of three 40-high rows; each evaluation resolves every row.
class ComboBoxTest : public ::testing::Test {
 protected:
  // Rows touch without gaps: row 0 covers y from 0 to 40, row 1 from 40 to 80 and row 2 from 80 to
  // 120.
  void SetUp() override {
    for (int i = 0; i < 3; ++i) rows[i].frame = ui::Rect{0, 40.0 * i, 300, 40};
  }
  // Stands in for one render pass. It changes the rows' memory, so an extra or a dropped call can
  // alter later results.
  std::vector<State> evaluate() {
    std::vector<State> states;
    for (auto& row : rows) {
      const bool scrolling = model.isScrolling.value() || model.isDragScrolling;
      states.push_back(row.resolveState(model.dragPoint.value(), scrolling));
    }
    return states;
  }
  ComboBoxModel model;
  ComboBoxItemModel rows[3];
};

TEST_F(ComboBoxTest, ReleaseOverARowTriggersItOnce) {
  // A y of 50 falls in row 1.
  model.dragChanged({20, 50}, false);  // a tap on row 1
  EXPECT_EQ(evaluate(), (std::vector<State>{State::idle, State::active, State::idle}));
  model.dragEnded();
  EXPECT_EQ(evaluate(), (std::vector<State>{State::idle, State::triggered, State::idle}));
  EXPECT_EQ(evaluate(), (std::vector<State>{State::idle, State::idle, State::idle}));
  // A second selection of the same row triggers it again.
  model.dragChanged({20, 45}, false);
  // The result is ignored but the call is needed: it makes row 1 remember being active, without
  // which the release would trigger nothing.
  evaluate();
  model.dragEnded();
  EXPECT_EQ(evaluate()[1], State::triggered);
}

TEST_F(ComboBoxTest, SlidingMovesTheActiveRowAndReleasingOutsideTriggersNothing) {
  model.dragChanged({20, 10}, false);
  evaluate();
  model.dragChanged({20, 90}, false);
  EXPECT_EQ(evaluate(), (std::vector<State>{State::idle, State::idle, State::active}));
  // A y of 200 is below the last row, so the next evaluation clears the active row before the
  // release.
  model.dragChanged({20, 200}, false);
  evaluate();
  model.dragEnded();
  EXPECT_EQ(evaluate(), (std::vector<State>{State::idle, State::idle, State::idle}));
  // A row not laid out yet stays idle.
  ComboBoxItemModel unmeasured;
  EXPECT_EQ(unmeasured.resolveState(ui::Point{1, 1}, false), State::idle);
}

TEST_F(ComboBoxTest, MainlyVerticalDragInAScrollingCardBecomesAScroll) {
  struct Case {
    double dx, dy;
    bool scrollable, scrolls;
  };
  // The drag must go more than 10 points vertically and be clearly steeper than it is wide: 11
  // down with 5 across scrolls, 11 with 8 does not, and exactly 10 straight down does not either.
  static const Case cases[] = {
      {5, 11, true, true}, {8, 11, true, false}, {5, 11, false, false}, {0, 10, true, false}};
  for (const auto& c : cases) {
    ComboBoxModel m;
    m.dragChanged({100, 20}, c.scrollable);
    m.dragChanged({100 + c.dx, 20 + c.dy}, c.scrollable);
    EXPECT_EQ(m.isScrolling.value(), c.scrolls) << c.dx << "," << c.dy;
    if (c.scrolls) {
      // Final for the rest of the drag, and the selection point stays put.
      m.dragChanged({100, 20}, c.scrollable);
      EXPECT_TRUE(m.isScrolling.value());
      EXPECT_EQ(m.dragPoint.value(), (ui::Point{100, 20}));
      // Ending the drag clears both the scroll flag and the point, so the next drag is judged
      // afresh.
      m.dragEnded();
      EXPECT_FALSE(m.isScrolling.value());
      EXPECT_FALSE(m.dragPoint.value());
    }
  }
}

TEST_F(ComboBoxTest, ScrollDuringADragForgetsTheActiveRow) {
  model.dragChanged({20, 50}, true);
  evaluate();
  model.dragChanged({20, 70}, true);  // 20 down: a scroll
  EXPECT_EQ(evaluate(), (std::vector<State>{State::idle, State::idle, State::idle}));
  // The point is gone after the release, just as after a tap, yet row 1 does not trigger because
  // the scroll made it forget it was active.
  model.dragEnded();
  EXPECT_EQ(evaluate(), (std::vector<State>{State::idle, State::idle, State::idle}));
}

TEST(ComboBoxScaleTest, ShrinksWithTheDistanceOutsideTheCard) {
  const ui::Size card{300, 120};
  struct Case {
    std::optional<ui::Point> point;
    double scale;
  };
  // The scale drops by 0.05 per 100 points outside the card: 50 points left gives 0.975 and 100
  // right gives 0.95. At 300 below, the same rate would give 0.85, but the shrink stops at 0.9.
  const Case cases[] = {
      {ui::Point{150, 60}, 1},   {ui::Point{400, 60}, 0.95}, {ui::Point{150, 420}, 0.9},
      {ui::Point{-50, 60}, 0.975}, {std::nullopt, 1},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ComboBoxModel::scale(c.point, card), c.scale);
  EXPECT_EQ(ComboBoxModel::scale(ui::Point{500, 500}, std::nullopt), 1);
  EXPECT_FALSE(ComboBoxModel::isScrollable(400, 400));
  // The comparison is strict, so content exactly as high as the maximum does not scroll, and
  // without a maximum nothing does.
  EXPECT_TRUE(ComboBoxModel::isScrollable(400, 401));
  EXPECT_FALSE(ComboBoxModel::isScrollable(std::nullopt, 5000));
}

}  // namespace
}  // namespace zorb::appui
