/*
 * Builds markdown tables from generated source and checks the short preview against the full
 * table. When rows are left out of the preview, a button labelled with their count opens the whole
 * table, which is tested by tapping it in a test app.
 */
#include "app/markdown/markdown_table_view.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::markdown {
namespace {

using namespace ui::nodes;

// Looks at the document's direct children only. With no table there it records a failure and
// returns the document itself, so the calling test runs on.
markup::Markup firstTable(const std::string& source) {
  markup::Markup doc = markup::parseDocument(source);
  for (const markup::Markup& child : doc.children()) {
    if (child.kind() == markup::NodeKind::Table) return child;
  }
  ADD_FAILURE() << "no table in " << source;
  return doc;
}

// Rows are numbered from zero, so the last of five is `row 4`; zero rows leave just the header.
std::string tableWithRows(int rows, const std::string& header = "| Name | Value |\n|:--|--:|\n") {
  std::string source = header;
  for (int i = 0; i < rows; ++i) source += "| row " + std::to_string(i) + " | " + std::to_string(i * i) + " |\n";
  return source;
}

TEST(MarkdownTableViewTest, ColumnWidthsAndTheMoreRowsLabel) {
  EXPECT_EQ(MarkdownTableView::columnWidth(std::nullopt), 120);
  EXPECT_EQ(MarkdownTableView::columnWidth(376), 180);
  EXPECT_EQ(MarkdownTableView::columnWidth(10), 0);  // never negative
  // The argument is the total row count, and the label subtracts the three rows shown: 4 gives 1
  // and 10 gives 7.
  EXPECT_EQ(MarkdownTableView::moreRowsLabel(4), "+1 rows");
  EXPECT_EQ(MarkdownTableView::moreRowsLabel(10), "+7 rows");
}

TEST(MarkdownTableViewTest, PreviewShowsThreeRowsAndAButtonForTheRest) {
  static const struct {
    int rows;
    bool button;
  } cases[] = {{0, false}, {3, false}, {4, true}, {9, true}};
  for (const auto& c : cases) {
    auto table = MarkdownTableView::make(firstTable(tableWithRows(c.rows)), RendererConfiguration::shared());
    EXPECT_EQ(table.colsCount, 2);
    EXPECT_EQ(table.rowsCount, c.rows);
    ui::TestApp app;
    app.setRoot(table.body());
    app.advance(0.1);
    EXPECT_EQ(app.find(ui::byText(MarkdownTableView::moreRowsLabel(c.rows))) != nullptr, c.button) << c.rows;
    EXPECT_TRUE(app.find(ui::byText("Name")));
    EXPECT_EQ(app.find(ui::byText("row 2")) != nullptr, c.rows >= 3) << c.rows;
    EXPECT_FALSE(app.find(ui::byText("row 3"))) << "the preview holds at most three rows";
  }
}

TEST(MarkdownTableViewTest, TheButtonOpensTheWholeTable) {
  auto table = MarkdownTableView::make(firstTable(tableWithRows(5)), RendererConfiguration::shared());
  ui::TestApp app;
  app.setRoot(table.body());
  app.advance(0.1);
  ui::View* more = app.find(ui::byText("+2 rows"));
  ASSERT_TRUE(more);
  ui::Rect frame = app.frameInWindow(*more);
  // The tap goes to the middle of the label in window coordinates; time then advances before the
  // last row is looked up.
  app.tap(ui::Point{frame.midX(), frame.midY()});
  app.advance(1);
  EXPECT_TRUE(app.find(ui::byText("row 4")));
}

}  // namespace
}  // namespace zorb::markdown
