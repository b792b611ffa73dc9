// NewMarkdownTableView: a table of a reply: a grid that scrolls sideways
// inside the reply, columns measured from the body cells (at least 100
// points, cells fitted to at most 128 points in the first column and 240 in
// the others; headers never widen a column), a strong line under the header
// row and faint lines between rows. Each header's button sorts the rows by
// its column: ascending, descending, then document order again; choosing
// another column starts at ascending. The sort is recomputed at every
// layout, so rows that stream in appear in their sorted places; the rows'
// own list always stays in document order.
//
// Updates only add: new headers, rows, cells and dividers; existing cells
// get new children only when they differ. Ragged rows are fine (a missing
// cell sorts as an empty key; extra cells lie beyond the grid).
//
// Lives on the main loop.
//
//   auto table = std::make_shared<NewMarkdownTableView>(viewModel, component, 1);
//   table->didTapSortButton(*table->headerViews()[1]->sortButton);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/markdown/content/markdown_content.h"
#include "platform/ui/views/view.h"

namespace zorb::appui {
class OneEdgeClipScrollView;
}
namespace zorb::ui {
class Button;
}

namespace zorb::markdown {

class MarkdownContentViewModel;
class NewMarkdownTableHeaderView;
class NewMarkdownTableRowView;

class NewMarkdownTableView : public ui::View, public MarkdownContent {
 public:
  static constexpr double kMinColumnWidth = 100;
  static constexpr double kFirstColumnBound = 128;
  static constexpr double kColumnBound = 240;
  static constexpr double kColumnGap = 24;

  NewMarkdownTableView(std::shared_ptr<MarkdownContentViewModel> viewModel, const ViewComponent& component,
                       int nestingDepth);
  std::string className() const override { return "NewMarkdownTableView"; }

  const std::shared_ptr<MarkdownContentViewModel> markdownContentViewModel;
  int cols() const { return cols_; }
  const std::vector<std::shared_ptr<NewMarkdownTableHeaderView>>& headerViews() const { return headerViews_; }
  const std::vector<std::shared_ptr<NewMarkdownTableRowView>>& rowViews() const { return rowViews_; }
  const std::vector<std::shared_ptr<ui::View>>& rowDividers() const { return rowDividers_; }
  appui::OneEdgeClipScrollView& scrollView() { return *scrollView_; }
  // (column, ascending), or none for document order.
  const std::optional<std::pair<int, bool>>& sortedBy() const { return sortedBy_; }
  // The rows in the order shown.
  std::vector<std::shared_ptr<NewMarkdownTableRowView>> orderedRows() const;

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;
  void didTapSortButton(const ui::Button& button);

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  struct Measure {
    std::vector<double> columnWidths;
    std::vector<double> rowHeights;
  };
  Measure measure(const std::vector<std::shared_ptr<NewMarkdownTableRowView>>& rows) const;
  void addHeader(const ViewComponent& cell);
  void addDivider(bool header);

  ViewComponent component_{component::Table{}, 0};
  int cols_ = 0;
  std::vector<std::shared_ptr<ui::View>> rowDividers_;
  std::vector<std::shared_ptr<NewMarkdownTableHeaderView>> headerViews_;
  std::vector<std::shared_ptr<NewMarkdownTableRowView>> rowViews_;
  std::shared_ptr<ui::View> firstHeaderBackgroundView_;
  std::shared_ptr<appui::OneEdgeClipScrollView> scrollView_;
  std::optional<std::pair<int, bool>> sortedBy_;
  const int nestingDepth_;
};

}  // namespace zorb::markdown
