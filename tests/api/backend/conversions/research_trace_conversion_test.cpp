/*
 * Turns lists of wire response steps into a research trace and checks its text, items and numbered
 * steps. The helper step() builds a wire step from tag and text pairs, and convert() runs the
 * conversion and gathers the trace together with what was logged. A header opens an item, the
 * summaries and decisions after it become numbered steps, and assistant text is collected apart
 * from them. The last test leaves the trace aside and reads the posts and tool results of a single
 * step directly.
 */
#include "api/backend/conversions/research_trace_conversion.h"

#include <gtest/gtest.h>

#include "api/backend/recording_context.h"
#include "zorb_api/chat.pb.h"

namespace zorb::backend {
namespace {

using Kind = models::PlumbexItem::SectionKind;

// The action name decides which input type the decision gets: here brave_search leads to a
// BraveSearchActionInput whose query is "zorb".
constexpr const char* kDecision = R"({"action":"brave_search","action_input":{"query":"zorb"}})";

// Tags and texts are two parallel lists on the wire, so both are added in each round to keep tag i
// next to text i.
zorb_api::ResponseStep step(std::vector<std::pair<std::string, std::string>> tagged) {
  zorb_api::ResponseStep s;
  for (auto& [tag, text] : tagged) {
    s.add_tags(tag);
    s.add_text(text);
  }
  return s;
}

// The caller owns this and passes it in, so the log can still be read after the conversion has
// returned.
struct Converted {
  std::string assistant;
  std::vector<models::PlumbexItem> items;
  testing::RecordingContext log;
};

// Assigns the assistant text and items, replacing what was there, but keeps adding to the same
// log; use a new Converted for each run whose log lines are counted.
void convert(const std::vector<zorb_api::ResponseStep>& list, Converted& out) {
  ResponseSteps steps;
  for (const auto& s : list) *steps.Add() = s;
  ResearchTrace trace = researchTraceFromWire(steps, out.log);
  out.assistant = std::move(trace.assistant);
  out.items = std::move(trace.items);
}

TEST(ResearchTraceConversionTest, OneStepWithEveryKindOfTag) {
  auto s = step({{"header", "Searching"},
                 {"summary", "- a\n\n- b"},
                 {"decision", kDecision},
                 {"assistant", "p"},
                 {"heartbeat", "ignored"},
                 {"assistant", "q"}});
  s.add_web_search_results()->set_url("https://example.org");
  Converted out;
  convert({s}, out);
  // The two assistant texts are joined with nothing between them, and the unknown heartbeat tag
  // that separates them leaves no trace.
  EXPECT_EQ(out.assistant, "pq");
  ASSERT_EQ(out.items.size(), 1u);
  const auto& item = out.items[0];
  EXPECT_EQ(item.header, "Searching");
  // The summary and the decision each become a step of their own, numbered 0 and 1.
  ASSERT_EQ(item.steps.size(), 2u);
  EXPECT_EQ(item.steps[0].id, 0);
  ASSERT_EQ(item.steps[0].sections.size(), 1u);
  EXPECT_EQ(item.steps[0].sections[0].kind, Kind::summary);
  // The text "- a\n\n- b" is split into lines, the blank one is dropped and the leading dashes are
  // removed.
  EXPECT_EQ(item.steps[0].sections[0].summaryLines, (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(item.steps[0].webSearchResults.size(), 1u);
  EXPECT_EQ(item.steps[1].id, 1);
  ASSERT_EQ(item.steps[1].sections.size(), 1u);
  EXPECT_EQ(item.steps[1].sections[0].kind, Kind::decision);
  EXPECT_EQ(std::get<models::BraveSearchActionInput>(*item.steps[1].sections[0].decision).query, "zorb");
  // Search results belong to the whole wire step, so each of the two steps made from it carries
  // them.
  EXPECT_EQ(item.steps[1].webSearchResults.size(), 1u);
}

TEST(ResearchTraceConversionTest, HeadersItemsAndTheCounterAcrossThem) {
  // The blank header opens no item, so " One " is the first, and it keeps its spaces.
  auto first = step({{"header", "  \n"}, {"header", " One "}, {"summary", "x"}, {"decision", "not json"},
                     {"summary", "y"}});
  auto second = step({{"header", "Two"}, {"summary", "z"}, {"tags without text", ""}});
  second.add_tags("summary");  // longer than `text`: not walked
  Converted out;
  convert({first, second}, out);
  ASSERT_EQ(out.items.size(), 2u);
  EXPECT_EQ(out.items[0].header, " One ");
  // The unreadable decision is logged and keeps the counter, so "y" is step 1.
  const auto lines = out.log.lines();
  // A single line for both wire steps: the blank header and the unknown tag are passed over
  // without logging.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "Couldn't make Decision: not json");
  EXPECT_EQ(lines[0].level, foundation::LogLevel::error);
  ASSERT_EQ(out.items[0].steps.size(), 2u);
  EXPECT_EQ(out.items[0].steps[1].sections[0].summaryLines, std::vector<std::string>{"y"});
  EXPECT_EQ(out.items[1].header, "Two");
  ASSERT_EQ(out.items[1].steps.size(), 1u);
  // The counter runs on across headers and wire steps: "x" took 0, "y" took 1, so "z" gets 2
  // although it is the first step of its item.
  EXPECT_EQ(out.items[1].steps[0].id, 2);

  Converted none;
  convert({}, none);
  EXPECT_TRUE(none.assistant.empty());
  EXPECT_TRUE(none.items.empty());
}

TEST(ResearchTraceConversionTest, PostsAndToolResultsOfAStep) {
  zorb_api::ResponseStep s;
  auto* post = s.add_vaneposts();
  post->set_username("zorb");
  post->set_post_id("42");
  s.add_tool_usage_results()->set_tool_usage_card_id("empty");
  auto* web = s.add_tool_usage_results();
  web->set_tool_usage_card_id("web");
  web->mutable_web_search_results()->add_results()->set_citation_id("c1");
  auto* vane = s.add_tool_usage_results();
  vane->set_tool_usage_card_id("vane");
  vane->mutable_vane_search_results()->add_results()->mutable_create_time()->set_seconds(86400);

  auto p = stepPosts(s);
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].postId, "42");
  // The post was sent without a creation time, which reads as the epoch, while the missing
  // favourite count stays empty.
  EXPECT_EQ(p[0].createTime, models::dateFromTimestamp(0, 0));
  EXPECT_FALSE(p[0].favoriteCount);

  auto tools = stepToolUsageResults(s);
  ASSERT_EQ(tools.size(), 3u);
  // Both lists are present even when the result carried neither kind. An empty optional would not
  // equal an empty vector, so these checks would notice the difference.
  EXPECT_EQ(tools[0].webResults, std::vector<models::WebSearchResult>{});
  EXPECT_EQ(tools[0].posts, std::vector<models::Post>{});
  EXPECT_EQ(tools[1].webResults->at(0).citationId, "c1");
  EXPECT_EQ(tools[1].posts, std::vector<models::Post>{});
  EXPECT_EQ(tools[2].posts->at(0).createTime, models::dateFromTimestamp(86400, 0));
  EXPECT_EQ(tools[2].webResults, std::vector<models::WebSearchResult>{});
}

}  // namespace
}  // namespace zorb::backend
