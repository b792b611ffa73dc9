/*
 * Builds table views from column titles and rows of text, then checks their frames and the order
 * their rows show in. The tests reach sorting through didTapSortButton with a header's own button,
 * and streaming through update. Because rowViews() stays in document order while a sort is on, the
 * shown order has to be read from the row frames after a layout pass.
 */
#include "app/markdown/content/new_markdown_table_view.h"

#include <gtest/gtest.h>

#include "app/markdown/content/markdown_content_view.h"
#include "app/markdown/content/markdown_text_view.h"
#include "app/markdown/content/new_markdown_table_header_view.h"
#include "app/markdown/content/new_markdown_table_row_view.h"
#include "app/ui/one_edge_clip_scroll_view.h"
#include "tests/app/markdown/content/content_fixture.h"

namespace zorb::markdown {
namespace {

using namespace testing;

std::string firstCellText(const NewMarkdownTableRowView& row, std::size_t column = 0) {
  if (column >= row.cellViews().size()) return "<none>";
  auto& content = row.cellViews()[column]->contentView();
  auto* text = dynamic_cast<MarkdownTextView*>(content.componentViews()[0].get());
  return text ? text->textView().text() : "";
}

// Reads a column from top to bottom as it appears on screen. Layout has to run first, since a sort
// shows up in the rows' frames; the list sorted here is a copy, so the table's own stays
// untouched.
std::vector<std::string> shownColumn(NewMarkdownTableView& table, std::size_t column = 0) {
  table.layoutSubviews();
  std::vector<std::shared_ptr<NewMarkdownTableRowView>> rows = table.rowViews();
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->frame().minY() < b->frame().minY(); });
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(firstCellText(*r, column));
  return out;
}

std::shared_ptr<NewMarkdownTableView> make(Recorded& recorded, const ViewComponent& c) {
  auto table = std::make_shared<NewMarkdownTableView>(recorded.viewModel(), c, 1);
  table->setFrame({0, 0, 300, table->sizeThatFits({300, 0}).height});
  return table;
}

TEST(NewMarkdownTableViewTest, ColumnsAreAtLeastAHundredPointsAndTheTableTakesTheWidthOffered) {
  Recorded recorded;
  auto table = make(recorded, testing::table({"A", "B"}, {{"x", "y"}, {"z", "w"}}));
  table->layoutSubviews();
  EXPECT_EQ(table->sizeThatFits({300, 0}).width, 300);
  EXPECT_EQ(table->scrollView().contentSize().width, 248) << "100 + 24 + 100 + 24";
  // The first column's 100 points and its 24 of spacing come before the second header.
  EXPECT_EQ(table->headerViews()[1]->frame().minX(), 124);
  EXPECT_EQ(table->rowDividers().size(), 2u) << "one under the header, one between the rows";
  EXPECT_EQ(table->rowViews()[0]->frame().minY(), table->headerViews()[0]->frame().maxY() + 1);
  const double rows = table->rowViews()[0]->frame().height() + table->rowViews()[1]->frame().height();
  // The 2 is the two dividers, one point each.
  EXPECT_EQ(table->sizeThatFits({300, 0}).height, table->headerViews()[0]->frame().height() + rows + 2);
}

TEST(NewMarkdownTableViewTest, ASortButtonCyclesAscendingDescendingAndDocumentOrder) {
  Recorded recorded;
  auto table = make(recorded, testing::table({"Name", "Size"}, {{"b", "10"}, {"B", "9"}, {"a", "2.5"}}));
  auto& name = *table->headerViews()[0];
  auto& size = *table->headerViews()[1];
  EXPECT_EQ(name.sortSymbol(), "chevron.up.chevron.down");

  table->didTapSortButton(*name.sortButton);
  // Capitals come before small letters, so "B" leads "a" and "b".
  EXPECT_EQ(shownColumn(*table), (std::vector<std::string>{"B", "a", "b"}));
  EXPECT_EQ(name.sortSymbol(), "chevron.up");
  table->didTapSortButton(*name.sortButton);
  EXPECT_EQ(shownColumn(*table), (std::vector<std::string>{"b", "a", "B"}));
  EXPECT_EQ(name.sortSymbol(), "chevron.down");
  // The third tap drops the sort instead of starting over at ascending.
  table->didTapSortButton(*name.sortButton);
  EXPECT_EQ(shownColumn(*table), (std::vector<std::string>{"b", "B", "a"}));
  EXPECT_EQ(name.sortSymbol(), "chevron.up.chevron.down");
  EXPECT_FALSE(table->sortedBy());

  table->didTapSortButton(*size.sortButton);
  table->didTapSortButton(*name.sortButton);
  EXPECT_EQ(size.sortSymbol(), "chevron.up.chevron.down") << "another column resets the old one";
  EXPECT_EQ(table->sortedBy(), std::make_pair(0, true));
  EXPECT_EQ(firstCellText(*table->rowViews()[0]), "b") << "the rows' own list stays in document order";

  // A button that belongs to no header must leave the current sort as it is.
  appui::ZBButton stranger;
  table->didTapSortButton(stranger);
  EXPECT_EQ(table->sortedBy(), std::make_pair(0, true));
}

TEST(NewMarkdownTableViewTest, RowsThatStreamInAppearInTheirSortedPlaces) {
  Recorded recorded;
  auto table = make(recorded, testing::table({"Size"}, {{"10"}, {"2"}}));
  table->didTapSortButton(*table->headerViews()[0]->sortButton);
  table->didTapSortButton(*table->headerViews()[0]->sortButton);  // descending
  // Taken before the update, so that the comparison below shows whether the cell was rebuilt.
  auto* firstCell = table->rowViews()[0]->cellViews()[0].get();
  table->update(testing::table({"Size"}, {{"10"}, {"2"}, {"5"}}), true);
  EXPECT_EQ(table->rowViews().size(), 3u);
  EXPECT_EQ(table->rowDividers().size(), 3u) << "a new row brings its divider";
  EXPECT_EQ(table->rowViews()[0]->cellViews()[0].get(), firstCell) << "existing cells are kept";
  // As numbers, 5 falls between 10 and 2; ordered as text, descending would give 5, 2, 10.
  EXPECT_EQ(shownColumn(*table), (std::vector<std::string>{"10", "5", "2"}));
}

TEST(NewMarkdownTableViewTest, RaggedRowsSortTheirMissingCellsAsEmptyKeys) {
  Recorded recorded;
  auto table = make(recorded, testing::table({"A", "B"}, {{"x", "pear"}, {"y"}, {"z", "apple", "extra"}}));
  table->didTapSortButton(*table->headerViews()[1]->sortButton);
  // Row "y" has no second cell, so its key is empty and comes before "apple" and "pear".
  EXPECT_EQ(shownColumn(*table), (std::vector<std::string>{"y", "z", "x"}));
  table->layoutSubviews();
  table->rowViews()[2]->layoutIfNeeded();
  EXPECT_GE(table->rowViews()[2]->cellViews()[2]->frame().minX(), 248) << "an extra cell lies beyond the grid";
  // A component that is not a table gives a view with no height instead of failing.
  auto notATable = std::make_shared<NewMarkdownTableView>(recorded.viewModel(), text("x"), 1);
  EXPECT_EQ(notATable->sizeThatFits({300, 0}).height, 0);
}

}  // namespace
}  // namespace zorb::markdown
