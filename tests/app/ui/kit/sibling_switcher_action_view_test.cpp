/*
 * Checks the row that shows a position among siblings as a counter between two chevrons. The index
 * counts from zero and decides both the counter's text and which chevrons are enabled. The view
 * reports presses through its owner's callbacks and leaves its index alone, so the owner has to
 * call update to move it.
 */
#include "app/ui/kit/sibling_switcher_action_view.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::appui {
namespace {

TEST(SiblingSwitcherActionViewTest, CounterAndChevronsFollowTheIndex) {
  static const struct {
    int siblings, index;
    const char* counter;
    bool backward, forward;
  } cases[] = {
      {3, 0, "1/3", false, true},
      {3, 1, "2/3", true, true},
      {3, 2, "3/3", true, false},
      {1, 0, "1/1", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.counter);
    SiblingSwitcherActionView fresh(c.siblings, c.index);
    // Starts on the last of five, with forward disabled, so update has to set the text and both
    // buttons anew to match a view built directly with the same values.
    SiblingSwitcherActionView updated(5, 4);
    updated.update(c.siblings, c.index);
    for (SiblingSwitcherActionView* v : {&fresh, &updated}) {
      EXPECT_EQ(v->label().text(), c.counter);
      EXPECT_EQ(v->backwardButton().isEnabled(), c.backward);
      // A chevron with nowhere to go is dimmed to half as well as disabled, so the two must change
      // together.
      EXPECT_EQ(v->backwardButton().alpha(), c.backward ? 1 : 0.5);
      EXPECT_EQ(v->forwardButton().isEnabled(), c.forward);
      EXPECT_EQ(v->forwardButton().alpha(), c.forward ? 1 : 0.5);
    }
  }
}

TEST(SiblingSwitcherActionViewTest, ChevronsAndCounterStandInOneRowWithoutGaps) {
  ui::TestApp app;
  auto v = std::make_shared<SiblingSwitcherActionView>(10, 8);
  app.window().addSubview(v);
  const ui::Size fit = v->sizeThatFits({1000, 1000});
  const double labelWidth = v->label().bounds().width();
  EXPECT_GT(labelWidth, 0);
  // The width is two 38-wide buttons and the counter between them, with no spacing added.
  EXPECT_EQ(fit.width, 38 + labelWidth + 38);
  // As high as the buttons, which the counter's line is not: the row holds
  // what it takes touches for.
  EXPECT_LT(v->label().bounds().height(), 30);
  EXPECT_EQ(fit.height, 30);
  v->setFrame({10, 100, fit.width, 40});
  app.layout();
  // The frame is 40 high and the buttons 30, so they sit (40 - 30) / 2 = 5 down, and the counter's
  // middle falls at 20.
  EXPECT_EQ(v->backwardButton().frame(), (ui::Rect{0, 5, 38, 30}));
  EXPECT_EQ(v->label().frame().minX(), 38);
  EXPECT_DOUBLE_EQ(v->label().frame().midY(), 20);
  EXPECT_EQ(v->forwardButton().frame(), (ui::Rect{38 + labelWidth, 5, 38, 30}));

  // 9/10 to 10/10 widens the counter; the forward chevron moves only at the
  // next layout pass.
  v->update(10, 9);
  EXPECT_GT(v->label().bounds().width(), labelWidth);
  EXPECT_EQ(v->forwardButton().frame().minX(), 38 + labelWidth);
  // Update resizes the label but leaves the frames around it alone, so the test asks for the
  // layout pass that moves the forward chevron.
  v->setNeedsLayout();
  app.layout();
  EXPECT_EQ(v->forwardButton().frame().minX(), 38 + v->label().bounds().width());
}

TEST(SiblingSwitcherActionViewTest, PressesRunTheOwnersActionsWhenSet) {
  ui::TestApp app;
  auto v = std::make_shared<SiblingSwitcherActionView>(3, 1);
  app.window().addSubview(v);
  const ui::Size fit = v->sizeThatFits({});
  v->setFrame({10, 100, fit.width, 30});
  app.layout();
  // Without actions a press does nothing.
  app.tap(v->forwardButton());
  // Both callbacks are still empty here, so a press has to check for one before calling it; an
  // empty std::function would throw.
  app.tap(v->backwardButton());

  int forward = 0, backward = 0;
  v->forward = [&] { ++forward; };
  v->backward = [&] { ++backward; };
  app.tap(v->forwardButton());
  app.tap(v->backwardButton());
  app.tap(v->backwardButton());
  EXPECT_EQ(forward, 1);
  EXPECT_EQ(backward, 2);
  EXPECT_EQ(v->currentIndex(), 1) << "the owner switches, not the view";

  // Index 2 is the last of three, so forward is disabled and its count must stay at 1 although the
  // callback is still set.
  v->update(3, 2);
  app.tap(v->forwardButton());
  EXPECT_EQ(forward, 1) << "a disabled chevron takes no press";
}

}  // namespace
}  // namespace zorb::appui
