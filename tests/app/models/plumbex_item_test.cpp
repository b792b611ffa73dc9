/*
 * Exercises how a PlumbexItem gathers numbered steps: summaries, decisions and results find their
 * step by id, and the step comes into being on first use. Results sit on the step beside its
 * sections, and flattenSections pairs sections with the step that holds them. The tag parser is
 * checked on its own at the end.
 */
#include "app/models/plumbex_item.h"

#include <gtest/gtest.h>

namespace zorb::models {
namespace {

using ItemIDs = std::vector<std::int32_t>;

ItemIDs stepIds(const PlumbexItem& item) {
  ItemIDs out;
  for (const auto& s : item.steps) out.push_back(s.id);
  return out;
}

TEST(PlumbexItemTest, StepsAreCreatedInOrderOfFirstUse) {
  PlumbexItem item = PlumbexItem::make();
  EXPECT_EQ(item.id.size(), 36u);
  item.addSummary(3, "a");
  item.appendPostResults(1, {});
  item.addDecision(3, BraveSearchActionInput{"q"});
  // The order is that of first use, not of the numbers, and the second call for 3 reuses its step.
  EXPECT_EQ(stepIds(item), (ItemIDs{3, 1}));
  EXPECT_EQ(item.steps[0].sections.size(), 2u);
  EXPECT_EQ(item.steps[0].sections[1].kind, PlumbexItem::SectionKind::decision);
  EXPECT_TRUE(item.steps[0].sections[1].summaryLines.empty());
}

TEST(PlumbexItemTest, SummaryLinesAreTrimmedAndGoToTheFirstSummarySection) {
  PlumbexItem item;
  item.addDecision(0, VaneSearchActionInput{"x"});
  // Only a leading "- " is cut, so "-" and "-Third" lack the space and stay whole. Blank lines
  // drop out, and the later "\r\n" goes with the trimming, which makes five lines in all.
  item.addSummary(0, "- First\n\n  - Second  \n-\n-Third");
  item.addSummary(0, "Fourth\r\n");
  ASSERT_EQ(item.steps[0].sections.size(), 2u);
  EXPECT_EQ(item.steps[0].sections[1].summaryLines,
            (std::vector<std::string>{"First", "Second", "-", "-Third", "Fourth"}));
  EXPECT_EQ(PlumbexItem::allSummaryLines({item, item}).size(), 10u);
  EXPECT_TRUE(PlumbexItem::allSummaryLines({}).empty());
}

TEST(PlumbexItemTest, ResultsAppendButDecisionWithResultsReplaces) {
  PlumbexItem item;
  item.appendWebSearchResults(0, {WebSearchResult{.url = "a"}});
  item.appendWebSearchResults(0, {WebSearchResult{.url = "b"}});
  EXPECT_EQ(item.steps[0].webSearchResults.size(), 2u);
  item.addDecisionWithResults(0, BrowsePageActionInput{"u", "q"}, {Post{.postId = "p"}},
                              {WebSearchResult{.url = "c"}}, {});
  // The two earlier results "a" and "b" are gone and only "c" remains, where another append would
  // have made three.
  ASSERT_EQ(item.steps[0].webSearchResults.size(), 1u);
  EXPECT_EQ(item.steps[0].webSearchResults[0].url, "c");
  EXPECT_EQ(item.steps[0].postResults.size(), 1u);
}

TEST(PlumbexItemTest, FlattenSectionsSkipsStepsWithoutSections) {
  PlumbexItem item;
  item.appendPostResults(0, {Post{.postId = "only results"}});
  item.addSummary(1, "line");
  item.addDecision(1, BraveSearchActionInput{"q"});
  item.appendWebSearchResults(1, {WebSearchResult{.url = "w"}});
  auto pairs = PlumbexItem::flattenSections(item.steps);
  ASSERT_EQ(pairs.size(), 2u);
  // Both sections belong to step 1, so the same step appears in both pairs, results included.
  EXPECT_EQ(pairs[0].second, pairs[1].second);
  EXPECT_EQ(pairs[0].second.webSearchResults.size(), 1u);
  EXPECT_TRUE(pairs[0].second.postResults.empty());
}

TEST(PlumbexItemTest, ParseMessageTagIsExact) {
  EXPECT_EQ(PlumbexItem::parseMessageTag("raw_function_result"),
            PlumbexItem::MessageTag::raw_function_result);
  EXPECT_EQ(PlumbexItem::parseMessageTag("final"), PlumbexItem::MessageTag::final);
  // Matching is case-sensitive; a capital letter is enough to miss.
  EXPECT_FALSE(PlumbexItem::parseMessageTag("Header"));
  EXPECT_FALSE(PlumbexItem::parseMessageTag(""));
}

}  // namespace
}  // namespace zorb::models
