// NewMarkdownTableRowView: one body row of a reply's table: its cells laid
// side by side on the column widths the table hands it (100 points for a
// cell beyond them), 24 points apart.
//
// Lives on the main loop; measured and placed by its table.
//
//   row->colWidths = {100, 240};
//   row->setNeedsLayout();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/markdown/content/markdown_content.h"
#include "platform/ui/views/view.h"

namespace zorb::markdown {

class MarkdownContentViewModel;
class NewMarkdownTableCellView;

class NewMarkdownTableRowView : public ui::View, public MarkdownContent {
 public:
  NewMarkdownTableRowView(std::shared_ptr<MarkdownContentViewModel> viewModel, const ViewComponent& component,
                          int nestingDepth);
  std::string className() const override { return "NewMarkdownTableRowView"; }

  const std::shared_ptr<MarkdownContentViewModel> markdownContentViewModel;
  std::vector<double> colWidths;
  const std::vector<std::shared_ptr<NewMarkdownTableCellView>>& cellViews() const { return cellViews_; }

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;

  ui::Size sizeThatFits(ui::Size size) const override { (void)size; return {0, 0}; }
  void layoutSubviews() override;

 private:
  void addCell(const ViewComponent& cell);

  ViewComponent component_{component::TableRow{}, 0};
  std::vector<std::shared_ptr<NewMarkdownTableCellView>> cellViews_;
  const int nestingDepth_;
};

}  // namespace zorb::markdown
