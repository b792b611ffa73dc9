// A research turn against the development backend ("researchtrace"): the
// reply the conversation store keeps carries every kind of decision, and
// the research timeline drawn from it shows the rows, the chips, the
// browsed page and the post cards; the decision the app does not know
// changes nothing.
#include <gtest/gtest.h>

#include "app/chat/chat_view_model_fixture.h"
#include "app/conversation/reasoning/plumbex_content_view.h"
#include "app/conversation/reasoning/zorb_card_preview_thinking_view.h"
#include "app/conversation/reasoning/zorb_card_preview_tool_use_model.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation {
namespace {

// Adds nothing to the chat fixture but a name for these tests. Sending, waiting and reading the
// last message, through send(), lastIs() and last(), all come from the base class.
class ResearchTraceTurnTest : public chat::testing::ChatViewModelFixture {};

TEST_F(ResearchTraceTurnTest, TheStreamedTraceDrivesTheTimeline) {
  send("researchtrace: when did the first punched-card loom run?");
  // The trace is read only from a finished reply, since a reply still streaming could hold just
  // part of it.
  ASSERT_TRUE(lastIs(models::Message::State::Case::finished));
  const models::Message reply = last();
  ASSERT_EQ(reply.plumbexItems.size(), 2u);
  EXPECT_EQ(reply.plumbexItems[0].header, "Searching for loom history");
  EXPECT_EQ(reply.plumbexItems[1].header, "Asking around");
  // Decisions sit three levels down, in the sections of the steps of the items, and a section may
  // have none. Only those that are set are counted.
  std::size_t decisions = 0;
  for (const auto& item : reply.plumbexItems) {
    for (const auto& step : item.steps) {
      for (const auto& section : step.sections) decisions += section.decision ? 1 : 0;
    }
  }
  EXPECT_EQ(decisions, 5u) << "every known decision kind, and not the unknown one";

  ui::TestApp app;
  auto services = std::make_shared<PlumbexServices>();
  std::vector<chat::SourcesIDWrapper> opened;
  // Records what the view asks to open, so the tap further down can be checked without a sources
  // screen. The services reach the view through its environment.
  services->openSources = [&](const chat::SourcesIDWrapper& w) { opened.push_back(w); };
  app.setRoot(ui::nodes::ScrollView(PlumbexContentView{reply.plumbexItems, true, {false}}.body())
                  .environmentObject(services));
  // Gives the view three rounds of time and layout, 1.5 seconds in all, before anything is looked
  // up, so what appears only after an earlier step has had its turn.
  for (int i = 0; i < 3; ++i) {
    app.advance(0.5);
    app.layout();
  }
  EXPECT_TRUE(app.find(ui::byText("Searching for loom history")));
  EXPECT_TRUE(app.find(ui::byText("Done")));
  EXPECT_EQ(app.findAll(ui::byText("Looking for early punched-card looms")).size(), 1u) << "the repeat dropped";
  EXPECT_TRUE(app.find(ui::byText("<b>Two sources</b><i>disagree</i>"))) << "the markup run joined";
  EXPECT_TRUE(app.find(ui::byText("history.example")));
  ui::View* more = app.find(ui::byText("+2 more"));
  // The number counts results, not distinct chips: six results less the four chips shown gives "+2
  // more", although only one distinct chip is hidden.
  ASSERT_TRUE(more) << "five distinct chips, four shown, all six counted";
  app.tap(*more);
  ASSERT_EQ(opened.size(), 1u);
  // The tap hands over the full list of six results, not just the ones the chips left out.
  EXPECT_EQ(opened[0].webResults.size(), 6u);
  EXPECT_TRUE(app.find(ui::byText("\"first looms\" in museum.example")));
  EXPECT_GE(app.findAll(ui::byText("@ada")).size(), 2u) << "the post strip and the timeline's card";
}

TEST_F(ResearchTraceTurnTest, StreamedToolCallsFillTheDeck) {
  send("toolcalls: find the first loom");
  ASSERT_TRUE(lastIs(models::Message::State::Case::finished));
  const models::Message reply = last();
  // Five cards become fewer items, because calls of the same tool are merged. The item count is
  // therefore only bounded from below, by the three that are indexed next.
  ASSERT_EQ(reply.toolUseCards.size(), 5u);
  const auto items = toolUsageItemsOfCards(reply.toolUseCards);
  ASSERT_GE(items.size(), 3u);
  EXPECT_EQ(items[0].name, "web_search");
  EXPECT_EQ(items[0].associatedToolIDs, (std::vector<std::string>{"call-3"})) << "two calls of one tool, one card";
  EXPECT_EQ(items[1].name, "browse_page");
  EXPECT_EQ(items[2].name, "x_search");

  ZorbThinkingViewModel vm;
  vm.reasoningMode = ReasoningMode::functionCall;
  vm.toolUseCards = reply.toolUseCards;
  ui::TestApp app;
  // A fixed frame gives the deck a known size to lay out in, whatever the size of the test app's
  // window.
  app.setRoot(ZorbCardPreviewThinkingView(std::make_shared<ZorbThinkingViewModelWrapper>(vm), {})
                  .frame(360, 500, ui::Alignment::top()));
  app.advance(0.5);
  app.layout();
  // Every item has its row even when the deck is folded; folding shows only in the overlay, which
  // must be absent for exactly three items.
  EXPECT_EQ(app.findAll(ui::byId("ToolUseRow")).size(), items.size()) << "every item at once, already there";
  EXPECT_EQ(app.find(ui::byId("DeckOverlay")) != nullptr, items.size() > 3) << "folded past three cards";
}

}  // namespace
}  // namespace zorb::conversation
