/*
 * Checks the three parts of the tool-use deck: how far a card is tucked away, how card markup
 * becomes items, and when new items are shown. The first two are plain functions tried with tables
 * and strings. The model is driven by a virtual clock: showAtOnce() sets the starting items, and
 * appendNewItems() then takes the full list each time, refreshing the shown items and queueing the
 * rest.
 */
#include "app/conversation/reasoning/zorb_card_preview_tool_use_model.h"

#include <gtest/gtest.h>

#include "platform/runtime/clock.h"

namespace zorb::conversation {
namespace {

using Item = markdown::ToolUsageItem;

std::string card(const std::string& name, const std::string& id) {
  return "<orda:tool_usage_card><orda:tool_usage_card_id>" + id + "</orda:tool_usage_card_id><orda:tool_name>" + name +
         "</orda:tool_name><orda:tool_args>{}</orda:tool_args></orda:tool_usage_card>";
}

TEST(ToolUseStackTest, OlderCardsTuckBehindTheNewestThree) {
  using Style = ToolUseStackStyle;
  // What counts is the distance behind the newest three. Of 5 cards those are 2 to 4, so index 1
  // is one step behind and index 0 two; of 6, index 0 is three behind and gets the zeros.
  // Expanding restores the default style at any index.
  static const struct {
    int index, count;
    bool expanded;
    Style style;
  } cases[] = {
      {0, 3, false, {}},
      {0, 4, false, {0.95, 0.9, 4, 17}},
      {1, 5, false, {0.95, 0.9, 4, 17}},
      {0, 5, false, {0.9, 0.8, 4, 17}},
      {0, 6, false, {0.9, 0, 0, 0}},
      {0, 10, false, {0.9, 0, 0, 0}},
      {9, 10, false, {}},
      {0, 10, true, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(toolUseStackStyle(c.index, c.count, 3, c.expanded), c.style) << c.index << " of " << c.count;
  }
}

TEST(ToolUseStackTest, CardsOfOneToolBecomeOneItem) {
  // The second web_search joins the first item, which keeps its place and records only the later
  // id, c. Plain text and a cut-off card are mixed in, and the size check leaves open whether the
  // cut-off one yields an item.
  const auto items = toolUsageItemsOfCards({card("web_search", "a"), "plain text", card("browse_page", "b"),
                                            card("web_search", "c"), "<orda:tool_usage_card><orda:tool_na"});
  ASSERT_GE(items.size(), 2u);
  EXPECT_EQ(items[0].name, "web_search");
  EXPECT_EQ(items[0].associatedToolIDs, (std::vector<std::string>{"c"}));
  EXPECT_EQ(items[1].name, "browse_page");
}

class ToolUsePacingTest : public ::testing::Test {
 protected:
  static Item item(const std::string& name, std::vector<std::string> ids = {}) {
    // The id follows from the name, so an item built again in a later call counts as the same one,
    // even with other ids attached.
    return {name, "{}", name + "-id", std::move(ids)};
  }
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
};

TEST_F(ToolUsePacingTest, NewItemsArriveHalfASecondApartAndRevealedOnesRefresh) {
  auto model = ZorbCardPreviewToolUseModel::make(loop_);
  model->showAtOnce({item("a")});
  model->appendNewItems({item("a", {"x"}), item("b"), item("c"), item("d")});
  ASSERT_EQ(model->publishedItems.value().size(), 2u) << "a refreshed, b at once";
  EXPECT_EQ(model->publishedItems.value()[0].associatedToolIDs, (std::vector<std::string>{"x"}));
  // 499 ms and then 1 ms pin the release of c to exactly half a second after b.
  loop_.advance(std::chrono::milliseconds(499));
  EXPECT_EQ(model->publishedItems.value().size(), 2u);
  loop_.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(model->publishedItems.value().size(), 3u);
  loop_.advance(std::chrono::milliseconds(500));
  EXPECT_EQ(model->publishedItems.value().back().name, "d");

  // No time has passed since d came out, so e has to wait and is still queued when the model is
  // destroyed.
  model->appendNewItems({item("a", {"x"}), item("b", {"y"}), item("c"), item("d"), item("e")});
  model.reset();  // waiting items go with the model
  loop_.advance(std::chrono::seconds(2));
}

}  // namespace
}  // namespace zorb::conversation
