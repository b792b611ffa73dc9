/*
 * Covers three pieces of the markdown layer: reading an artifact's kind string, keeping the
 * published artifact list in order while artifacts are updated, and parsing tool cards out of
 * tagged text. The artifact and card tests are tables compared by value, while the list test
 * subscribes and inspects every list it was sent.
 */
#include <gtest/gtest.h>

#include "app/markdown/markdown_view_model.h"
#include "app/markdown/raw_artifact.h"
#include "app/markdown/tool_usage_item.h"

namespace zorb::markdown {
namespace {

// The kind is split at the slash: the part before it picks the family and the rest is kept whole,
// as in "svg+xml". "text/" is still text with an empty extension, but "markdown" without a slash
// is unknown. Unlisted text types such as html get the plain icon.
TEST(RawArtifactTest, KindsAndIcons) {
  using Family = RawArtifact::TypedKind::Family;
  static const struct {
    const char* kind;
    Family family;
    const char* ext;
    const char* icon;
  } cases[] = {
      {"text/markdown", Family::text, "markdown", "doc.richtext"},
      {"text/latex", Family::text, "latex", "doc.richtext"},
      {"text/html", Family::text, "html", "doc.text"},
      {"text/", Family::text, "", "doc.text"},
      {"image/svg+xml", Family::image, "svg+xml", "photo"},
      {"markdown", Family::unknown, "", "doc.text"},
  };
  for (const auto& c : cases) {
    RawArtifact a{"id", "t", c.kind, "", false};
    EXPECT_EQ(a.typedKind(), (RawArtifact::TypedKind{c.family, c.ext})) << c.kind;
    EXPECT_EQ(a.iconName(), c.icon) << c.kind;
  }
  // The two values differ in the last flag alone, so equality has to include it; otherwise a
  // finished artifact could look unchanged.
  EXPECT_NE((RawArtifact{"i", "t", "k", "c", true}), (RawArtifact{"i", "t", "k", "c", false}));
}

TEST(MarkdownViewModelTest, UpsertKeepsFirstAppearanceOrder) {
  MarkdownViewModel model;
  EXPECT_TRUE(model.toolUseCardsExpanded.value());
  std::vector<std::vector<RawArtifact>> sent;
  auto subscription = model.rawArtifacts.sink([&](const std::vector<RawArtifact>& list) { sent.push_back(list); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].empty()) << "a new subscriber gets the empty list at once";

  model.upsertRawArtifact({"a", "A", "text/plain", "x", true});
  model.upsertRawArtifact({"b", "B", "text/plain", "y", true});
  // The id "a" is already in the list, so its entry is replaced in place and stays ahead of "b".
  // One list on subscribing plus one per upsert makes four.
  model.upsertRawArtifact({"a", "A", "text/plain", "x more", false});
  ASSERT_EQ(sent.size(), 4u);
  ASSERT_EQ(sent.back().size(), 2u);
  EXPECT_EQ(sent.back()[0].content, "x more");
  EXPECT_FALSE(sent.back()[0].isGenerating);
  EXPECT_EQ(sent.back()[1].id, "b");
}

// nullopt means the text is no card at all, while an empty item means it was accepted but nothing
// could be read. Tag names are case-sensitive, and surrounding whitespace is ignored. A name given
// twice is left empty instead of picking one. Text inside a nested tag is dropped and the pieces
// around it are joined, so "we<b>x</b>b" reads "web". An id outside a card is not taken.
TEST(ToolUsageItemTest, ReadsCardFragments) {
  const std::string card =
      "<orda:tool_usage_card><orda:tool_usage_card_id>t1</orda:tool_usage_card_id>"
      "<orda:tool_name>web_search</orda:tool_name><orda:tool_args>{\"q\": \"a &amp; b\"}</orda:tool_args>"
      "</orda:tool_usage_card>";
  static const struct {
    std::string text;
    std::optional<ToolUsageItem> expected;
  } cases[] = {
      {card, ToolUsageItem{"web_search", "{\"q\": \"a & b\"}", "t1", {}}},
      {"\n  " + card + "\n\n", ToolUsageItem{"web_search", "{\"q\": \"a & b\"}", "t1", {}}},
      {"<ORDA:TOOL_USAGE_CARD></ORDA:TOOL_USAGE_CARD>", std::nullopt},
      {"plain code", std::nullopt},
      {"<orda:tool_usage_card><orda:tool_name>a</orda:tool_name><orda:tool_name>b</orda:tool_name>"
       "<orda:tool_usage_card_id>t</orda:tool_usage_card_id></orda:tool_usage_card>",
       ToolUsageItem{"", "", "t", {}}},
      {"<orda:tool_usage_card><orda:tool_name>we<b>x</b>b</orda:tool_name></orda:tool_usage_card>",
       ToolUsageItem{"web", "", "", {}}},
      // Still streaming: what was read so far.
      {"<orda:tool_usage_card><orda:tool_usage_card_id>t9</orda:tool_usage_card_id><orda:tool_na",
       ToolUsageItem{"", "", "t9", {}}},
      {"<orda:tool_usage_card_id>x</orda:tool_usage_card_id>", ToolUsageItem{}},
  };
  for (const auto& c : cases) EXPECT_EQ(ToolUsageItem::fromTagText(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace zorb::markdown
