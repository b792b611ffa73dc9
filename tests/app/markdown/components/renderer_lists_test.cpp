/*
 * Checks how lists, block quotes and tables come out of the renderer, along the whole path from
 * markdown text to flattened components. The tests render a short source and compare its text,
 * indents or nested content with values worked out by hand. The indents are sums of marker widths
 * and fixed offsets, so they depend on the character advance of the reference measurer.
 */
#include <gtest/gtest.h>

#include "app/markdown/components/renderer.h"
#include "platform/markdown/markup.h"

namespace zorb::markdown {
namespace {

using ui::AttributedString;

ComponentList renderList(const std::string& text) {
  Renderer renderer(text, RendererConfiguration::shared());
  return ViewHierarchy::merged(renderer.visitChildren(markup::parseDocument(text))).flattenedComponents();
}

// Returns a reference into the component. Callers that index a temporary list copy the text into a
// value, since the list is gone when the statement ends.
const AttributedString& listTextOf(const ViewComponent& c) { return std::get<component::Text>(c.content).text(); }

// Marker widths by hand: with the reference measurer every character of the
// 17-point body font advances 8.5 points, the spaces after the number or
// bullet included (the item text starts after them).
constexpr double kAdvance = 8.5;

TEST(RendererListsTest, OrderedMarkersAlignAndNumberFromOne) {
  std::string md;
  // The source numbers run from 3 to 12 while the output counts from 1. Ten items are the fewest
  // that bring one-digit and two-digit markers together.
  for (int i = 0; i < 10; ++i) md += std::to_string(i + 3) + ". item\n";
  const AttributedString s = listTextOf(renderList(md)[0]);
  const std::string plain = s.string();
  EXPECT_TRUE(plain.starts_with("1.  item")) << plain;
  const double W = 5 * kAdvance;  // "10.  "
  auto styleOf = [&](const std::string& marker) { return *s.attributes(plain.find(marker)).paragraphStyle; };
  ui::ParagraphStyle nine = styleOf("9.  "), ten = styleOf("10.  ");
  // Markers line up on the right: "9.  " is one character narrower than "10.  ", so it starts 8.5
  // points further in, at 16.5 instead of 8.
  EXPECT_DOUBLE_EQ(nine.firstLineHeadIndent - ten.firstLineHeadIndent, kAdvance);
  EXPECT_DOUBLE_EQ(ten.firstLineHeadIndent, 8);
  EXPECT_DOUBLE_EQ(nine.headIndent, W + 8) << "continuation lines start where the item text does";
  EXPECT_DOUBLE_EQ(nine.paragraphSpacing, 12);
  EXPECT_DOUBLE_EQ(nine.defaultTabInterval, 16);
}

TEST(RendererListsTest, ItemsStayRunningTextWithSeparators) {
  const AttributedString s = listTextOf(renderList("- [ ] task\n- one\n\n  two\n- outer\n  - inner\n")[0]);
  const std::string plain = s.string();
  EXPECT_EQ(plain.find("["), std::string::npos) << "no checkbox is shown";
  EXPECT_NE(plain.find("one\u2028two"), std::string::npos) << plain;
  EXPECT_NE(plain.find("outer\n\t\u2022  inner"), std::string::npos) << plain;
  auto inner = *s.attributes(plain.find("inner")).paragraphStyle;
  // The three-character marker (25.5), 16 for one level of nesting and the base of 8 make 49.5.
  EXPECT_DOUBLE_EQ(inner.headIndent, 3 * kAdvance + 16 + 8);
}

TEST(RendererListsTest, IndentsOfBlocksInListsAndQuotes) {
  auto list = renderList("1. item\n\n   ```\n   code\n   ```\n");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_DOUBLE_EQ(list[1].indent, 4 * kAdvance + 8) << "a block in an item sits under the item text";

  auto nested = renderList("- a\n  - b\n\n    ```\n    code\n    ```\n");
  ASSERT_EQ(nested.size(), 2u);
  // This is one bullet marker plus 8, so 33.5: the code belongs to the inner item, yet nothing is
  // added for the nesting.
  EXPECT_DOUBLE_EQ(nested[1].indent, 3 * kAdvance + 8) << "the outer list sets the indent last";

  auto quote = renderList("> text\n>\n> ```\n> code\n> ```\n");
  ASSERT_EQ(quote.size(), 1u);
  EXPECT_EQ(quote[0].indent, 0);
  const auto& inside = std::get<component::BlockQuote>(quote[0].content).content;
  ASSERT_EQ(inside.size(), 2u);
  EXPECT_EQ(inside[1].indent, 16);
}

TEST(RendererListsTest, TableStructure) {
  auto components = renderList("| A | B |\n|---|---|\n| 1 | 2 |\n| 3 | 4 |\n| 5 | 6 |\n");
  ASSERT_EQ(components.size(), 1u);
  const auto& table = std::get<component::Table>(components[0].content);
  ASSERT_EQ(table.headers.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<component::TableCell>(table.headers[0].content));
  ASSERT_EQ(table.rows.size(), 3u);
  const auto& row = std::get<component::TableRow>(table.rows[2].content);
  ASSERT_EQ(row.cells.size(), 2u);
  EXPECT_EQ(row.cells[1].plainText(), "6");
  EXPECT_EQ(components[0].plainText(), "A B 1 2 3 4 5 6");
}

}  // namespace
}  // namespace zorb::markdown
