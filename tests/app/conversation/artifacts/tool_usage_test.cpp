/*
 * Checks the rules that turn tool calls into cards: the title, which results a tool gathers,
 * whether it opens the sources, how repeated calls fold together, and the height guessed
 * beforehand. The functions take plain values, so small builders supply items, pages and posts. A
 * folded item carries the ids of the later calls, and gathering then collects results for its own
 * id and for those.
 */
#include "app/conversation/artifacts/tool_usage.h"

#include <gtest/gtest.h>

namespace zorb::conversation::artifacts {
namespace {

using markdown::ToolUsageItem;
using models::Post;
using models::ToolUsageResult;
using models::WebSearchResult;

// The defaults describe a call without arguments under the id "a", so a test names only what it is
// about.
ToolUsageItem item(std::string name, std::string args = "{}", std::string id = "a",
                   std::vector<std::string> more = {}) {
  return ToolUsageItem{std::move(name), std::move(args), std::move(id), std::move(more)};
}

WebSearchResult usagePage(std::string url) {
  WebSearchResult r;
  r.url = std::move(url);
  return r;
}

// The user name is derived from p.postId because id has already been moved from at that point.
Post post(std::string id) {
  Post p;
  p.postId = std::move(id);
  p.username = "u" + p.postId;
  return p;
}

// Known tools have fixed or argument-based titles, and arguments that cannot be read do not spoil
// a fixed one. A name outside the table is split at its underscores and each word capitalised, so
// "my_custom__TOOL" becomes "My Custom Tool". Double quotes inside a query turn into single ones,
// since the title adds its own around it.
TEST(ToolUsageTest, TitlesFollowTheToolAndItsArguments) {
  struct Case {
    const char* name;
    const char* args;
    const char* title;
  } cases[] = {
      {"web_search", R"({"query":"x"})", "Searching the web"},
      {"web_search", "not json", "Searching the web"},
      {"web_search_with_snippets", "{}", "Searching the web"},
      {"browse_page", R"({"url":"https://a.b"})", "Browsing"},
      {"code_execution", "{}", "Executing code"},
      {"code_execution_bash", "{}", "Executing bash script"},
      {"vane_search", R"({"query":"cats"})", "\"cats\""},
      {"vane_keyword_search", R"({"query":"say \"hi\""})", "\"say 'hi'\""},
      {"vane_semantic_search", R"({"query":42})", "\"42\""},
      {"vane_user_search", R"({"query":"bob"})", "User search: \"bob\""},
      {"get_vane_user_timeline", R"({"username":"abc","query":"cats"})", "Posts by  \"abc\" for \"cats\""},
      {"get_vane_user_timeline", R"({"query":"cats"})", "Posts by  \"\" for \"cats\""},
      {"Web_Search", "{}", "Web Search"},
      {"my_custom__TOOL", "{}", "My Custom Tool"},
      {"run_sql", "{}", "Run Sql"},
      {"", "{}", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(displayTitle(item(c.name, c.args)), c.title) << c.name << " " << c.args;
}

// Gathering and opening are separate answers. vaneSearch may open sources but gathers none, while
// the timeline gathers posts but does not open them, so neither can be worked out from the other.
TEST(ToolUsageTest, TheToolTableSaysWhatEachToolGathersAndOpens) {
  // Names are matched with their case, so this one is unknown and gets a title made from its name.
  EXPECT_FALSE(knownTool("Web_Search"));
  EXPECT_EQ(rawValue(*knownTool("get_vane_user_timeline")), "get_vane_user_timeline");
  EXPECT_TRUE(opensSources(KnownTool::vaneSearch));
  EXPECT_EQ(gatheredResults(KnownTool::vaneSearch), GatheredResults::none);
  EXPECT_FALSE(opensSources(KnownTool::getVaneUserTimeline));
  EXPECT_EQ(gatheredResults(KnownTool::getVaneUserTimeline), GatheredResults::posts);
  EXPECT_FALSE(opensSources(KnownTool::browsePage));
}

// A number, an array in place of the object, and broken JSON each give an empty optional, so a
// caller can treat them alike as having no page to open.
TEST(ToolUsageTest, UrlArgumentIsOnlyAString) {
  EXPECT_EQ(urlArgument(item("browse_page", R"({"url":"https://x.y/z"})")), "https://x.y/z");
  EXPECT_FALSE(urlArgument(item("browse_page", R"({"url":3})")));
  EXPECT_FALSE(urlArgument(item("browse_page", R"(["url"])")));
  EXPECT_FALSE(urlArgument(item("browse_page", "{broken")));
}

// The order comes from the card, its own id first and then the further ones, and not from the
// order in which results arrived.
TEST(ToolUsageTest, ResultsAreGatheredInTheOrderOfTheCardIds) {
  const std::vector<ToolUsageResult> results = {
      {"c", std::vector{usagePage("https://c")}, std::nullopt},
      {"a", std::vector{usagePage("https://a1")}, std::nullopt},
      {"a", std::vector{usagePage("https://a2")}, std::nullopt},
      {"b", std::vector<WebSearchResult>{}, std::nullopt},
      {"z", std::vector{usagePage("https://z")}, std::nullopt},
  };
  auto lists = gatherResults(item("web_search", "{}", "a", {"b", "c"}), results);
  ASSERT_TRUE(lists);
  const auto& web = std::get<WebResultLists>(*lists);
  // Ids a, b and c are asked for, but two lists come back. The first entry for a wins over the
  // second, b is left out because its list is empty, and c follows although it arrived first. The
  // entry z belongs to no id of the card.
  ASSERT_EQ(web.size(), 2u);
  EXPECT_EQ(web[0][0].url, "https://a1");
  EXPECT_EQ(web[1][0].url, "https://c");

  const std::vector<ToolUsageResult> postResults = {{"a", std::nullopt, std::vector{post("1"), post("2")}}};
  auto posts = gatherResults(item("vane_keyword_search", "{}", "a"), postResults);
  ASSERT_TRUE(posts);
  EXPECT_EQ(std::get<PostLists>(*posts).at(0).size(), 2u);
  // Posts are stored under this very id, yet the result is empty, because the tool decides what is
  // gathered: vane_search gathers nothing and run_sql is unknown.
  EXPECT_FALSE(gatherResults(item("vane_search", "{}", "a"), postResults));
  EXPECT_FALSE(gatherResults(item("run_sql", "{}", "a"), postResults));
}

// The first card of a tool keeps its place and takes over the ids of later ones. Here calls 1 and
// 3 are both web_search, so item 1 lists "3" as associated, while browse_page between them stays
// an item of its own. Text that is not a card is skipped.
TEST(ToolUsageTest, LaterCardsOfOneToolFoldIntoTheFirst) {
  auto tag = [](const char* name, const char* id) {
    return std::string("<orda:tool_usage_card><orda:tool_name>") + name + "</orda:tool_name><orda:tool_args>{}" +
           "</orda:tool_args><orda:tool_usage_card_id>" + id + "</orda:tool_usage_card_id></orda:tool_usage_card>";
  };
  auto items = foldedItems({tag("web_search", "1"), "plain text", tag("browse_page", "2"), tag("web_search", "3")});
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].name, "web_search");
  EXPECT_EQ(items[0].toolId, "1");
  EXPECT_EQ(items[0].associatedToolIDs, std::vector<std::string>{"3"});
  EXPECT_EQ(items[1].toolId, "2");
}

TEST(ToolUsageTest, HeightEstimatesSwitchFormAtFourResults) {
  const std::vector<ToolUsageResult> three = {
      {"a", std::vector{usagePage("https://a")}, std::nullopt}, {"x", std::nullopt, std::nullopt}, {"y", std::nullopt, std::nullopt}};
  EXPECT_EQ(estimatedToolCardsHeight(three, {item("web_search", "{}", "a"), item("web_search", "{}", "b")}), 139);
  std::vector<ToolUsageResult> four = three;
  four.push_back({"z", std::nullopt, std::nullopt});
  // The parentheses matter: they ask for five copies of the item, all with the default id "a".
  std::vector<ToolUsageItem> five(5, item("web_search"));
  EXPECT_EQ(estimatedToolCardsHeight(four, five), 144);
  // Without cards the height is 0, however many results there are.
  EXPECT_EQ(estimatedToolCardsHeight(four, {}), 0);
}

}  // namespace
}  // namespace zorb::conversation::artifacts
