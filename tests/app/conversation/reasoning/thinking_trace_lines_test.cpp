/*
 * Checks how raw trace lines become the lines to show. Neighbouring markup lines are joined first,
 * so a tool card split over several lines is whole again; then only complete cards are taken from
 * the markup, while plain lines pass through and empty ones go.
 */
#include "app/conversation/reasoning/thinking_trace_lines.h"

#include <gtest/gtest.h>

namespace zorb::conversation {
namespace {

using Lines = std::vector<std::string>;

const std::string kOpen = "<orda:tool_usage_card>";
const std::string kClose = "</orda:tool_usage_card>";

TEST(ThinkingTraceLinesTest, RejoinsMarkupAndKeepsOnlyWholeToolCards) {
  // Grouping ignores leading blanks, but a group that itself begins with a blank counts as plain
  // and passes whole. A plain line ends a group: when "b" follows an open card, the unfinished
  // card is dropped and the "b" line stays, closing tag included.
  static const struct {
    const char* name;
    Lines in;
    Lines out;
  } cases[] = {
      {"empty", {}, {}},
      {"only empty lines", {"", ""}, {}},
      {"plain lines pass, a line of spaces stays", {"Looking up", "", "  ", "Comparing"}, {"Looking up", "  ", "Comparing"}},
      {"two cards on one line", {kOpen + "a" + kClose + "<x/>" + kOpen + "b" + kClose},
       {kOpen + "a" + kClose, kOpen + "b" + kClose}},
      {"card split over three markup lines", {"Start", kOpen, "<q>x</q>", " <i>y" + kClose, "End"},
       {"Start", kOpen + "<q>x</q> <i>y" + kClose, "End"}},
      {"split where a continuation is plain text", {kOpen + "a", "b" + kClose}, {"b" + kClose}},
      {"markup without a card vanishes", {"<think>", "<more/>", "Done"}, {"Done"}},
      {"indented markup grouped but kept whole as plain", {" " + kOpen + "a" + kClose}, {" " + kOpen + "a" + kClose}},
      {"plain line holding a card passes", {"See " + kOpen + "a" + kClose}, {"See " + kOpen + "a" + kClose}},
      {"card spanning a line feed", {kOpen + "a\nb" + kClose}, {kOpen + "a\nb" + kClose}},
  };
  for (const auto& c : cases) EXPECT_EQ(thinkingTraceLines(c.in), c.out) << c.name;
}

TEST(ThinkingTraceLinesTest, GroupingTrimsOnlySpacesAndTabsForItsTest) {
  // The blanks are ignored only for the test and stay in the joined text.
  EXPECT_EQ(groupMarkupLines({"\t<a>", " <b>", "text", "<c>"}), (Lines{"\t<a> <b>", "text", "<c>"}));
  EXPECT_EQ(groupMarkupLines({"\n<a>", "<b>"}), (Lines{"\n<a>", "<b>"})) << "a line feed is not trimmed";
}

TEST(ThinkingTraceLinesTest, AVeryLongCardIsExtractedWithoutFailing) {
  // Two million characters would exhaust the stack of a matcher that recurses per character. The
  // unclosed markup after the card yields no line.
  const std::string body(2'000'000, 'x');
  const Lines out = thinkingTraceLines({kOpen + body + kClose, "<unclosed " + body});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].size(), kOpen.size() + body.size() + kClose.size());
}

}  // namespace
}  // namespace zorb::conversation
