/*
 * Drives a ZorbThinkingView through its thinking, finished and research states on a hand-moved
 * timeline, so counting and animation take no real time. Small builder functions make the view
 * models, and the fixture mounts a header on a parent view inside a window, or leaves it in
 * neither. Changes given to the header are queued, so a test has to move the timeline and lay out
 * before it reads labels and frames. The cases then compare the title, second counter, chevron,
 * shimmer and box geometry with exact values.
 */
#include "app/conversation/reasoning/zorb_thinking_view.h"

#include <gtest/gtest.h>

#include "platform/ui/views/timeline.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {
namespace {

// Sets no dates, so a model counts as started or timed only when a caller adds them.
ZorbThinkingViewModel thinking(ReasoningMode mode = ReasoningMode::thinking) {
  ZorbThinkingViewModel vm;
  vm.reasoningMode = mode;
  vm.thinkingTrace = "Weighing the routes.\nChecking the pass.";
  return vm;
}

// Without seconds both dates stay unset and the title falls back to a fixed one such as
// "Thoughts". With 12 the dates are 1000 and 1012, which gives "Thought for 12 seconds".
ZorbThinkingViewModel finished(ReasoningMode mode, std::optional<double> seconds) {
  ZorbThinkingViewModel vm = thinking(mode);
  vm.isFinished = true;
  if (seconds) {
    vm.thinkingStartTime = models::Date::fromUnixSeconds(1000);
    vm.thinkingEndTime = models::Date::fromUnixSeconds(1000 + *seconds);
  }
  return vm;
}

// An empty header still yields one item, so that case covers a step without words rather than a
// list without steps.
ZorbThinkingViewModel researching(const std::string& header, bool started) {
  ZorbThinkingViewModel vm = thinking(ReasoningMode::plumbex);
  models::PlumbexItem item;
  item.header = header;
  vm.plumbexItems = {item};
  if (started) vm.thinkingStartTime = models::Date::fromUnixSeconds(1000);
  return vm;
}

class ZorbThinkingViewTest : public ::testing::Test {
 protected:
  std::shared_ptr<ZorbThinkingView> make(const ZorbThinkingViewModel& vm, bool inParent = true) {
    auto header = std::make_shared<ZorbThinkingView>(vm, timeline_);
    header->configure(vm, false);
    if (inParent) parent_->addSubview(header);
    header->setFrame({0, 0, 358, 70});
    settle(*header);
    return header;
  }
  // Runs the queued title changes and layout switches, then lays out.
  void settle(ZorbThinkingView& header) {
    // A hundredth of a second runs what is queued without using up a counted second: a later
    // advance of 3 lands on 3.01 and still reads "3s".
    timeline_.advance(0.01);
    header.layoutIfNeeded();
  }
  ZorbThinkingViewTest() { window_->addSubview(parent_); }
  // Declared before the window, which takes a reference to it; members are built in this order and
  // destroyed in reverse, so the timeline outlives its user.
  ui::ManualTimeline timeline_;
  // The headers count their seconds only while in a window.
  std::shared_ptr<ui::Window> window_ = ui::Window::make({390, 844}, {}, timeline_);
  std::shared_ptr<ui::View> parent_ = std::make_shared<ui::View>(ui::Rect{0, 0, 390, 200});
};

TEST_F(ZorbThinkingViewTest, AFinishedStateShowsItsTitleWithoutCounterAndTheChevronAfterTheTitle) {
  struct Case {
    ReasoningMode mode;
    std::optional<double> seconds;
    const char* title;
  } cases[] = {{ReasoningMode::thinking, std::nullopt, "Thoughts"},
               {ReasoningMode::thinking, 12, "Thought for 12 seconds"},
               {ReasoningMode::plumbex, 180, "Thought for 3 minutes"},
               {ReasoningMode::plumbex, std::nullopt, "Plumbex Results"},
               {ReasoningMode::plumbexer, std::nullopt, "Plumbexer Results"},
               {ReasoningMode::unified, std::nullopt, "Thoughts"},
               {ReasoningMode::functionCall, std::nullopt, "Thoughts"}};
  for (const auto& c : cases) {
    // Each row gets a header of its own, so no state carries over from the row before.
    auto header = make(finished(c.mode, c.seconds));
    EXPECT_EQ(header->staticLabel->text(), c.title);
    EXPECT_FALSE(header->hasTimer());
    EXPECT_TRUE(header->timerLabel->isHidden());
    EXPECT_FALSE(header->showScrollingAnimation());
    EXPECT_DOUBLE_EQ(header->chevronView->alpha(), 1);
    EXPECT_DOUBLE_EQ(header->chevronView->frame().minX(), header->staticLabel->frame().width() + 4) << c.title;
    const ui::Size title = header->staticLabel->sizeThatFits({358, 70});
    const ui::Size size = header->sizeThatFits({358, 1000});
    // The header asks for its title's width plus 60, not for the 358 it is offered.
    EXPECT_DOUBLE_EQ(size.width, title.width + 60);
    EXPECT_DOUBLE_EQ(size.height, title.height);
    EXPECT_DOUBLE_EQ(header->containerView->layer().borderWidth, 0);
  }
}

TEST_F(ZorbThinkingViewTest, TheCounterTicksEverySecondUntilThinkingEndsAndNeverRestarts) {
  auto header = make(thinking());
  EXPECT_EQ(header->staticLabel->text(), "Thinking");
  EXPECT_TRUE(header->shimmeringBackgroundView->isAnimating());
  EXPECT_DOUBLE_EQ(header->chevronView->alpha(), 0) << "no chevron while thinking collapsed";
  timeline_.advance(3);
  EXPECT_EQ(header->timerLabel->text(), "3s");
  EXPECT_DOUBLE_EQ(header->timerLabel->frame().minX(), header->staticLabel->frame().width() + 4);

  // The counter stood at 3s, but the model's dates are 4 seconds apart and the title says 4: the
  // final figure comes from the dates, not from the ticks.
  header->configure(finished(ReasoningMode::thinking, 4), true);
  settle(*header);
  EXPECT_FALSE(header->hasTimer());
  EXPECT_TRUE(header->timerLabel->isHidden());
  EXPECT_FALSE(header->shimmeringBackgroundView->isAnimating());
  EXPECT_EQ(header->staticLabel->text(), "Thought for 4 seconds");

  // The same view gets an unfinished model again. Two more seconds pass and the hidden label keeps
  // its "3s", so a header that has ended does not start counting anew.
  header->configure(thinking(), true);
  timeline_.advance(2);
  EXPECT_FALSE(header->hasTimer());
  EXPECT_EQ(header->timerLabel->text(), "3s");
  EXPECT_TRUE(header->timerLabel->isHidden());
}

// A thinking header in no window (its cell kept off screen): the views'
// clock moves on, no timer of its runs and its count stays; back in the
// window it shows the seconds since thinking began at once and goes on
// counting on its beat.
TEST_F(ZorbThinkingViewTest, OutOfTheWindowTheCounterAsksForNoFramesAndCatchesUpOnReturn) {
  auto header = make(thinking());
  timeline_.advance(2);
  ASSERT_EQ(header->timerLabel->text(), "2s");
  header->removeFromSuperview();
  timeline_.advance(2);  // the ticks due (its counter's, its shimmer's) find it in no window
  // A running total for the whole timeline, so an equal value after ten seconds means that no
  // timer ran on it at all, whoever owned it.
  const std::uint64_t before = timeline_.timersRun();
  timeline_.advance(10);
  EXPECT_EQ(timeline_.timersRun(), before) << "the counter still ticks in no window";
  EXPECT_EQ(header->timerLabel->text(), "2s");
  parent_->addSubview(header);
  // The time is now 0.01 + 2 + 2 + 10 + 0.001, or 14.011 seconds, so the label jumps from "2s" to
  // "14s" without waiting for the next full tick.
  timeline_.advance(0.001);
  EXPECT_EQ(header->timerLabel->text(), "14s") << "back in the window it shows the seconds at once";
  timeline_.advance(1);
  EXPECT_EQ(header->timerLabel->text(), "15s");
}

// Both conditions are needed to expand. A started step with an empty header keeps the title
// "Thinking", and a header without a start time changes the title but leaves the box closed.
TEST_F(ZorbThinkingViewTest, OnlyAStartedResearchStepWithAHeaderExpandsTheBox) {
  struct Case {
    const char* header;
    bool started;
    const char* title;
    bool expanded;
    bool shimmering;
  } cases[] = {{"", true, "Thinking", false, true},
               {"Reading the pass reports", false, "Reading the pass reports", false, false},
               {"Reading the pass reports", true, "Reading the pass reports", true, true}};
  for (const auto& c : cases) {
    auto header = make(thinking());
    // The thinking header made above already shimmers. Stopping it here lets the row show whether
    // the new model starts it again, which the step without a start time must not do.
    header->shimmeringBackgroundView->stopShimmering();
    header->configure(researching(c.header, c.started), true);
    settle(*header);
    EXPECT_EQ(header->staticLabel->text(), c.title);
    EXPECT_EQ(header->showScrollingAnimation(), c.expanded) << c.header;
    EXPECT_EQ(header->shimmeringBackgroundView->isAnimating(), c.shimmering) << c.header << c.started;
  }
}

TEST_F(ZorbThinkingViewTest, AnExpandedHeaderIsABorderedBoxOfSeventyThatReportsSixty) {
  // The second round leaves the header without a parent; only the width of the scrolling lines
  // depends on that.
  for (bool inParent : {true, false}) {
    auto header = make(researching("Reading the pass reports", true), inParent);
    ASSERT_TRUE(header->showScrollingAnimation());
    EXPECT_EQ(header->containerView->frame(), (ui::Rect{0, 0, 358, 70}));
    EXPECT_DOUBLE_EQ(header->containerView->layer().borderWidth, 1);
    EXPECT_DOUBLE_EQ(header->containerView->layer().cornerRadius, 16);
    // The box is drawn 70 high but reports 60 to whoever lays it out, so the two numbers must not
    // be made equal by accident.
    EXPECT_DOUBLE_EQ(header->sizeThatFits({358, 1000}).height, 60);
    // Insets of 16 at the sides and 12 above and below: 358 - 32 = 326 and 70 - 24 = 46.
    EXPECT_EQ(header->contentView->frame(), (ui::Rect{16, 12, 326, 46}));
    EXPECT_DOUBLE_EQ(header->circularProgressView->alpha(), 1);
    // The 26-point circle is centred in the 70-point box: (70 - 26) / 2 = 22.
    EXPECT_EQ(header->circularProgressView->frame(), (ui::Rect{16, 22, 26, 26}));
    // Moves the title clear of the circle. The content begins at 16, and 16 + 36 = 52 is also
    // where the scrolling lines begin.
    EXPECT_DOUBLE_EQ(header->staticLabel->transform().tx, 36);
    EXPECT_TRUE(header->chevronView->backgroundBlurView);
    EXPECT_DOUBLE_EQ(header->chevronView->frame().maxX(), 326) << "the chevron sits at the right";
    // The lines take the parent's width of 390; with no parent to ask they fall back to 100.
    EXPECT_EQ(header->scrollingLinesAnimationView->frame(), (ui::Rect{52, 0, inParent ? 390.0 : 100.0, 70}));

    // Finishing collapses it again and drops the blur.
    header->configure(finished(ReasoningMode::plumbex, std::nullopt), false);
    settle(*header);
    EXPECT_FALSE(header->showScrollingAnimation());
    EXPECT_DOUBLE_EQ(header->containerView->layer().cornerRadius, 0);
    EXPECT_DOUBLE_EQ(header->containerView->layer().borderWidth, 0);
    EXPECT_DOUBLE_EQ(header->circularProgressView->alpha(), 0);
    EXPECT_FALSE(header->chevronView->backgroundBlurView);
    EXPECT_EQ(header->staticLabel->text(), "Plumbex Results");
  }
}

}  // namespace
}  // namespace zorb::conversation
