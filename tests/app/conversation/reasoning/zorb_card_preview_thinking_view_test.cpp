// The card-style thinking preview and its function-call deck in a test app
// on a virtual clock: titles, the paced lines, the finished card, the size
// sent to the wrapper, the logo before the first call, the deck's slivers,
// fanning out and folding, and cards revealed half a second apart.
#include "app/conversation/reasoning/zorb_card_preview_thinking_view.h"

#include <gtest/gtest.h>

#include "app/conversation/reasoning/plumbex_content_view.h"
#include "platform/runtime/clock.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

// The smallest complete card: id, tool name and empty arguments.
std::string card(const std::string& name, const std::string& id) {
  return "<orda:tool_usage_card><orda:tool_usage_card_id>" + id + "</orda:tool_usage_card_id><orda:tool_name>" + name +
         "</orda:tool_name><orda:tool_args>{}</orda:tool_args></orda:tool_usage_card>";
}

models::PlumbexItem researchItem(std::string header, std::vector<std::string> lines) {
  models::PlumbexItem item;
  // The id is taken from the header before the header is moved away; swapping the two lines would
  // leave every id as just the suffix.
  item.id = header + "-id";
  item.header = std::move(header);
  item.steps.resize(1);
  item.steps[0].id = 1;
  models::PlumbexItem::Step::Section section;
  section.id = "s";
  section.summaryLines = std::move(lines);
  item.steps[0].sections.push_back(section);
  return item;
}

// The rules behind the view, tried without an app. A finished model overrides any header, and an
// empty last header falls back to the default title instead of to an earlier item's header.
TEST(CardPreviewRulesTest, TitlesVisibleLinesAndGatheredResults) {
  ZorbThinkingViewModel vm;
  EXPECT_EQ(cardPreviewTitle(vm), "Thinking");
  vm.plumbexItems = {researchItem("Searching", {})};
  EXPECT_EQ(cardPreviewTitle(vm), "Searching");
  vm.plumbexItems.push_back(researchItem("", {}));
  EXPECT_EQ(cardPreviewTitle(vm), "Thinking") << "only the last item counts";
  vm.isFinished = true;
  EXPECT_EQ(cardPreviewTitle(vm), "Thoughts");

  using Lines = std::vector<std::string>;
  EXPECT_EQ(visibleCardLines({}), Lines{});
  EXPECT_EQ(visibleCardLines({"a", "b"}), (Lines{"a", "b"}));
  // At most two lines are visible, and they are the newest, in their original order.
  EXPECT_EQ(visibleCardLines({"a", "b", "c", "d"}), (Lines{"c", "d"}));

  models::WebSearchResult page;
  page.url = "https://a.example";
  models::ToolUsageResult own, found;
  own.toolUsageCardId = "own";
  found.toolUsageCardId = "found";
  ZorbThinkingViewModel withResults;
  // The same result twice on the model itself, and below one page and one result repeated in both
  // items. Results from the items are merged by dropping repeats, while the model's own are not,
  // which gives 2 + 1 tool results and a single page.
  withResults.toolUsageResults = {own, own};
  for (int i = 0; i < 2; ++i) {
    auto item = researchItem("R" + std::to_string(i), {"x"});
    item.steps[0].webSearchResults = {page};
    item.steps[0].toolUsageResults = {found};
    withResults.plumbexItems.push_back(item);
  }
  const GatheredResults deck = gatheredResults(withResults, true);
  EXPECT_EQ(deck.webSearchResults.size(), 1u);
  ASSERT_EQ(deck.toolUsageResults.size(), 3u) << "the model's own come first, repeats among them kept";
  EXPECT_EQ(deck.toolUsageResults[2].toolUsageCardId, "found");
  // With false the model's own results are left out, so only the one found in the items remains.
  EXPECT_EQ(gatheredResults(withResults, false).toolUsageResults.size(), 1u);
}

// clock_, loop_ and app_ are declared in the order they depend on each other. The tests advance
// app_ alone and the paced lines still arrive, so the app carries the loop along with it.
class CardPreviewViewTest : public ::testing::Test {
 protected:
  CardPreviewViewTest() { services_->loop = &loop_; }

  void show(ZorbThinkingViewModel vm) {
    // Kept in the fixture because tests send later states through it and read back the size that
    // the card reports.
    wrapper_ = std::make_shared<ZorbThinkingViewModelWrapper>(std::move(vm));
    app_.setRoot(ZorbCardPreviewThinkingView(wrapper_, [this] { ++actions_; })
                     .frame(360, 400, ui::Alignment::top())
                     .environmentObject(services_));
    step(0.5);
  }
  void step(double seconds) {
    // The sum of 0.05 is inexact and may add a tick, so checks after a step need some room around
    // the moment that they test.
    for (double t = 0; t < seconds; t += 0.05) {
      app_.advance(0.05);
      app_.layout();
    }
  }
  // Counts how many of the given texts are on screen; a text found several times still counts
  // once.
  std::size_t shownCount(const std::vector<std::string>& lines) {
    std::size_t n = 0;
    for (const auto& l : lines) n += app_.find(ui::byText(l)) ? 1 : 0;
    return n;
  }

  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  ui::TestApp app_{{.loop = &loop_}};
  std::shared_ptr<PlumbexServices> services_ = std::make_shared<PlumbexServices>();
  std::shared_ptr<ZorbThinkingViewModelWrapper> wrapper_;
  int actions_ = 0;
};

TEST_F(CardPreviewViewTest, LinesArriveAtACalmPaceAndTheFinishedCardIsBare) {
  ZorbThinkingViewModel vm;
  vm.useCardPreviewLayout = true;
  vm.plumbexItems = {researchItem("Reading", {"First line", "Second line", "Third line"})};
  show(vm);
  EXPECT_TRUE(app_.find(ui::byText("Reading")));
  EXPECT_TRUE(app_.find(ui::byId("CardBackground")));
  EXPECT_LE(shownCount({"First line", "Second line", "Third line"}), 1u) << "never all three at once";
  step(3);
  // The limit of two visible lines still holds once there has been time for more of them to
  // arrive.
  EXPECT_LE(shownCount({"First line", "Second line", "Third line"}), 2u);
  EXPECT_GE(shownCount({"First line", "Second line", "Third line"}), 1u);
  EXPECT_GT(wrapper_->size.value().height, 0) << "the card reports its size";

  vm.isFinished = true;
  // Updates the card already on screen. Setting a new root here would test a card that starts out
  // finished instead of one that turns into it.
  wrapper_->thinkingViewModel.send(vm);
  step(0.5);
  EXPECT_TRUE(app_.find(ui::byText("Thoughts")));
  EXPECT_FALSE(app_.find(ui::byId("CardBackground")));
  EXPECT_EQ(shownCount({"First line", "Second line", "Third line"}), 0u);
  app_.tap(*app_.find(ui::byText("Thoughts")));
  EXPECT_EQ(actions_, 1);
}

// Walks one deck through its whole life, each stage building on the one before: no calls, three
// paced calls, a fourth that folds the deck, fanned out, and folded again.
TEST_F(CardPreviewViewTest, FunctionCallDeckRevealsFoldsAndFansOut) {
  ZorbThinkingViewModel vm;
  vm.reasoningMode = ReasoningMode::functionCall;
  show(vm);
  EXPECT_TRUE(app_.find(ui::byId("FunctionCallLogo"))) << "the logo before any call";

  vm.toolUseCards = {card("web_search", "a"), card("browse_page", "b"), card("vane_search", "c")};
  wrapper_->thinkingViewModel.send(vm);
  step(0.3);
  EXPECT_FALSE(app_.find(ui::byId("FunctionCallLogo")));
  EXPECT_LE(app_.findAll(ui::byId("ToolUseRow")).size(), 1u) << "new calls come one at a time";
  // At half a second apart, the three cards need about 1 s from the first to the last; 1.8 s have
  // passed by now.
  step(1.5);
  EXPECT_EQ(app_.findAll(ui::byId("ToolUseRow")).size(), 3u);
  EXPECT_FALSE(app_.find(ui::byId("DeckOverlay"))) << "three cards need no folding";

  // A fourth card is the first to push one out of the newest three, so the oldest shrinks and the
  // overlay appears.
  vm.toolUseCards.push_back(card("vane_user_timeline", "d"));
  wrapper_->thinkingViewModel.send(vm);
  step(1);
  auto rows = app_.findAll(ui::byId("ToolUseRow"));
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_NEAR(app_.frameInWindow(*rows[0]).height(), 17, 0.01) << "the oldest is a sliver";
  ui::View* overlay = app_.find(ui::byId("DeckOverlay"));
  ASSERT_TRUE(overlay);
  app_.tap(*overlay);
  step(0.5);
  EXPECT_TRUE(app_.find(ui::byId("CollapsePill")));
  // The rows are looked up again because the pointers in rows date from before the deck was fanned
  // out.
  EXPECT_GT(app_.frameInWindow(*app_.findAll(ui::byId("ToolUseRow"))[0]).height(), 17);
  app_.tap(*app_.find(ui::byText("Collapse")));
  step(0.5);
  EXPECT_FALSE(app_.find(ui::byId("CollapsePill")));
  EXPECT_EQ(actions_, 0) << "taps in the function-call mode never run the action";
}

TEST_F(CardPreviewViewTest, CardsPresentOnAppearShowAtOnce) {
  ZorbThinkingViewModel vm;
  vm.reasoningMode = ReasoningMode::functionCall;
  for (int i = 0; i < 10; ++i) vm.toolUseCards.push_back(card("tool" + std::to_string(i), std::to_string(i)));
  wrapper_ = std::make_shared<ZorbThinkingViewModelWrapper>(vm);
  // Set up by hand because show() steps for half a second, long enough for a paced card to arrive.
  // After a single tick of 0.05 s, ten cards can only be there if they were not paced, as pacing
  // would take 4.5 s.
  app_.setRoot(ZorbCardPreviewThinkingView(wrapper_, {}).frame(360, 600, ui::Alignment::top()).environmentObject(services_));
  app_.layout();
  app_.advance(0.05);
  app_.layout();
  EXPECT_EQ(app_.findAll(ui::byId("ToolUseRow")).size(), 10u) << "no pacing for what is already there";
}

}  // namespace
}  // namespace zorb::conversation
