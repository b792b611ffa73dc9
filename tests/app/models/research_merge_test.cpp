/*
 * Feeds research chunks one at a time into a message and checks the trace they build up. The
 * fixture's merge wraps tag, step and token into a change and applies it at once, so calls within
 * a test build on one another. GoogleTest makes a new fixture for each test, which keeps the
 * message and the log lines apart.
 */
#include <gtest/gtest.h>

#include "app/models/message_changes.h"

namespace zorb::models {
namespace {

class ResearchMergeTest : public ::testing::Test {
 protected:
  void merge(std::optional<std::string> tag, std::optional<std::int32_t> step,
             std::optional<std::string> token, double now = 1) {
    MessageChanges::mergeResearchStep({tag, step, token}, Date::fromReferenceSeconds(now), log)
        .apply(message, [](const Message&) {});
  }
  Message message;
  std::vector<std::string> lines;
  // The level goes in front of the text, so a line logged at level 2 starts with "2 ".
  ModelLogger log = [this](int level, std::string_view line) {
    lines.push_back(std::to_string(level) + " " + std::string(line));
  };
};

TEST_F(ResearchMergeTest, FirstChunkStartsTheTraceOnce) {
  message.thinkingStartTime = Date::fromReferenceSeconds(0.5);
  merge(std::nullopt, std::nullopt, "text", 1);
  merge("assistant", 3, "more", 2);
  ASSERT_EQ(message.plumbexItems.size(), 1u);
  EXPECT_TRUE(message.plumbexItems[0].steps.empty());
  // The second chunk, at time 2, neither adds an item nor moves this date. The start time set
  // beforehand to 0.5 is kept too.
  EXPECT_EQ(message.plumbexItemsFirstTokenAppearDate, Date::fromReferenceSeconds(1));
  EXPECT_EQ(message.thinkingStartTime, Date::fromReferenceSeconds(0.5));
}

TEST_F(ResearchMergeTest, HeadersFillTheLastItemThenStartNewOnes) {
  merge("header", std::nullopt, "  \n");
  merge("header", std::nullopt, " Searching ");
  merge("header", std::nullopt, "Reading");
  ASSERT_EQ(message.plumbexItems.size(), 2u);
  // The blank header left the first item unfilled, so this one went into it, with its spaces kept.
  // "Reading" then found a filled header and started a second item.
  EXPECT_EQ(message.plumbexItems[0].header, " Searching ");
  EXPECT_EQ(message.plumbexItems[1].header, "Reading");
}

TEST_F(ResearchMergeTest, SummariesAndDecisionsGoToTheirStep) {
  merge("summary", 2, "- one\n- two");
  merge("summary", std::nullopt, "zero");
  merge("decision", 2, R"({"action":"vane_search","action_input":{"query":"q"}})");
  merge("decision", 2, R"({"action":"teleport","action_input":{}})");
  merge("decision", 2, "{not json");
  const auto& steps = message.plumbexItems.back().steps;
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].id, 2);
  EXPECT_EQ(steps[0].sections.size(), 2u);
  // A summary without a step number goes to step 0, which follows step 2 because it was used
  // later.
  EXPECT_EQ(steps[1].id, 0);
  EXPECT_EQ(PlumbexItem::allSummaryLines(message.plumbexItems),
            (std::vector<std::string>{"one", "two", "zero"}));
  // The unknown action and the broken JSON each log one line and add no section, so step 2 keeps
  // one summary and one decision.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].starts_with("2 Couldn't make Decision: ")) << lines[0];
  EXPECT_NE(lines[0].find("Invalid action type: teleport"), std::string::npos);
}

}  // namespace
}  // namespace zorb::models
