// The enhanced thinking display in a test app on the manual timeline: which
// display a state gets, the title and frozen trace as tables, the turn into
// the card (at the delay, at a later header, never without one), the
// finished header, the multi-agent reveal and the size sent to the wrapper.
#include "app/conversation/reasoning/zorb_enhanced_thinking_view.h"

#include <gtest/gtest.h>

#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

models::PlumbexItem thinkingItem(std::string header) {
  models::PlumbexItem thinkingItem;
  // Set before the header is moved away. The prefix keeps the id from being empty when the header
  // is.
  thinkingItem.id = "i" + header;
  thinkingItem.header = std::move(header);
  return thinkingItem;
}

// The multi-agent flag beats the card layout, and a finished state beats any header. The second
// argument of the title decides whether a step header may show at all: with false it stays at the
// default even though Reading is there.
TEST(EnhancedThinkingRulesTest, DisplayTitleAndFrozenTrace) {
  ZorbThinkingViewModel vm;
  EXPECT_EQ(enhancedThinkingDisplay(vm), EnhancedThinkingDisplay::normal);
  vm.useCardPreviewLayout = true;
  EXPECT_EQ(enhancedThinkingDisplay(vm), EnhancedThinkingDisplay::cardPreview);
  vm.isBrontal = true;
  EXPECT_EQ(enhancedThinkingDisplay(vm), EnhancedThinkingDisplay::brontal) << "the card layout is then ignored";

  ZorbThinkingViewModel t;
  t.plumbexItems = {thinkingItem("Searching"), thinkingItem("")};
  EXPECT_EQ(enhancedThinkingStepHeader(t), std::nullopt) << "an empty last header counts as none";
  EXPECT_EQ(enhancedThinkingTitle(t, true), "Thinking");
  t.plumbexItems.push_back(thinkingItem("Reading"));
  EXPECT_EQ(enhancedThinkingTitle(t, false), "Thinking");
  EXPECT_EQ(enhancedThinkingTitle(t, true), "Reading");
  t.isFinished = true;
  EXPECT_EQ(enhancedThinkingTitle(t, true), "Thoughts");

  // Only the ends are trimmed; the space and line break between a and b stay. The third row uses
  // Unicode spaces of several bytes each, which a test of single bytes would miss.
  const struct {
    const char* raw;
    const char* frozen;
  } traces[] = {{"  \n\tWeighing it\n \n", "Weighing it"},
                {"a \n b", "a \n b"},
                {"\u00a0\u2003x\u3000", "x"},
                {" \n ", ""},
                {"", ""}};
  for (const auto& c : traces) EXPECT_EQ(frozenThinkingTrace(c.raw), c.frozen) << c.raw;
}

class EnhancedThinkingViewTest : public ::testing::Test {
 protected:
  void show(ZorbThinkingViewModel vm) {
    wrapper_ = std::make_shared<ZorbThinkingViewModelWrapper>(std::move(vm));
    app_.setRoot(ZorbEnhancedThinkingView(wrapper_, [this] { ++actions_; }).frame(360, 300, ui::Alignment::top()));
    app_.layout();
  }
  // Replaces the whole state, so tests keep their own copy, edit it and send it again.
  void send(const ZorbThinkingViewModel& vm) { wrapper_->thinkingViewModel.send(vm); }
  void step(double seconds) {
    // The tolerance matters here: 1.75 s must be exactly 35 ticks, because a 36th would reach 1.8
    // s and show the card too early.
    for (double t = 0; t < seconds - 1e-9; t += 0.05) {
      app_.advance(0.05);
      app_.layout();
    }
  }
  // The ring is on screen only while the card is, so it stands for the card in these tests.
  bool isCard() { return app_.find(ui::byId("ThinkingRing")) != nullptr; }

  ui::TestApp app_;
  std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper_;
  int actions_ = 0;
};

TEST_F(EnhancedThinkingViewTest, TurnsIntoTheCardAtTheDelayWhenAHeaderExists) {
  ZorbThinkingViewModel vm;
  vm.rawThinkingTrace = "\n  Weighing the sources  \n";
  vm.plumbexItems = {thinkingItem("Reading")};
  show(vm);
  EXPECT_TRUE(app_.find(ui::byText("Thinking")));
  step(1.75);
  EXPECT_FALSE(isCard());
  step(0.1);
  EXPECT_TRUE(isCard()) << "at 1.8 s";
  EXPECT_TRUE(app_.find(ui::byText("Reading")));
  EXPECT_TRUE(app_.find(ui::byId("ThinkingChevron")));

  // The trace stays as frozen, trimmed; a later header changes the title only.
  vm.rawThinkingTrace += "more";
  vm.plumbexItems.push_back(thinkingItem("Comparing"));
  send(vm);
  step(0.2);
  EXPECT_TRUE(app_.find(ui::byText("Comparing")));
  // The view adds a space and 50 zero-width spaces to the trimmed trace, and the lookup needs the
  // full text. Finding it also shows that the word added after freezing was not taken in.
  std::string padded = "Weighing the sources ";
  for (int i = 0; i < 50; ++i) padded += "\u200B";
  EXPECT_TRUE(app_.find(ui::byText(padded)));

  vm.isFinished = true;
  send(vm);
  step(2);
  EXPECT_TRUE(app_.find(ui::byText("Thoughts")));
  EXPECT_FALSE(isCard());
  EXPECT_FALSE(app_.find(ui::byId("ThinkingLines"))) << "the body goes once finished";
  EXPECT_TRUE(app_.find(ui::byId("ThinkingChevron")));
  EXPECT_GT(wrapper_->size.value().height, 0);
  app_.tap(*app_.find(ui::byText("Thoughts")));
  EXPECT_EQ(actions_, 1);
}

TEST_F(EnhancedThinkingViewTest, WaitsForTheFirstHeaderAfterTheDelay) {
  ZorbThinkingViewModel vm;
  vm.rawThinkingTrace = "Thinking it over";
  show(vm);
  // Well past the 1.8 s delay, so from here on only the missing header holds the card back.
  step(3);
  EXPECT_FALSE(isCard()) << "no header, no card";
  EXPECT_FALSE(app_.find(ui::byId("ThinkingChevron")));
  vm.plumbexItems = {thinkingItem("")};
  send(vm);
  step(0.2);
  EXPECT_FALSE(isCard()) << "an empty header is no header";
  vm.plumbexItems = {thinkingItem("Found it")};
  send(vm);
  // The delay is not started again: once a header arrives late, the card is there within 0.2 s.
  step(0.2);
  EXPECT_TRUE(isCard());
  EXPECT_TRUE(app_.find(ui::byText("Found it")));
}

// Both layout flags are set, so this also shows in a real view that the multi-agent display wins.
TEST_F(EnhancedThinkingViewTest, MultiAgentDisplayIsRevealedAfterAMoment) {
  ZorbThinkingViewModel vm;
  vm.isBrontal = true;
  vm.useCardPreviewLayout = true;
  vm.zorbBrontalAgentsState.agents = {{"a", std::nullopt, 0.5}};
  show(vm);
  // Multiplies the alpha of the text with that of each view above it, since the hiding may be done
  // by a parent. With no such text the loop does not run and the result is 1, hence the check that
  // the text exists before the first use.
  auto drawnAlpha = [&] {
    double alpha = 1;
    for (ui::View* v = app_.find(ui::byText("RUNNING")); v; v = v->superview()) alpha *= v->alpha();
    return alpha;
  };
  step(0.1);
  ASSERT_TRUE(app_.find(ui::byText("RUNNING")));
  EXPECT_DOUBLE_EQ(drawnAlpha(), 0) << "hidden before 0.3 s";
  // 0.4 s in total, which leaves 0.1 s after the reveal for the alpha to reach exactly 1.
  step(0.3);
  EXPECT_DOUBLE_EQ(drawnAlpha(), 1);
  EXPECT_GT(wrapper_->size.value().height, 0);
}

}  // namespace
}  // namespace zorb::conversation
