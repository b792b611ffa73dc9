// NewMarkdownTableCellView: one cell of a reply's table: a nested content
// view showing the cell's own blocks, with 12 points above and below and 8
// on the right. An update with different children passes them to the
// nested view, whose diff keeps what did not change.
//
// Lives on the main loop; driven by its row or table, never by the reply's
// content view.
//
//   auto cell = std::make_shared<NewMarkdownTableCellView>(viewModel, cellComponent, depth);
//   cell->sizeThatFits({128, 0});
#pragma once

#include <memory>
#include <string>

#include "app/markdown/content/markdown_content.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/views/view.h"

namespace zorb::markdown {

class MarkdownContentView;
class MarkdownContentViewModel;

class NewMarkdownTableCellView : public ui::View, public MarkdownContent {
 public:
  NewMarkdownTableCellView(std::shared_ptr<MarkdownContentViewModel> viewModel, const ViewComponent& component,
                           int nestingDepth);
  std::string className() const override { return "NewMarkdownTableCellView"; }

  const std::shared_ptr<MarkdownContentViewModel> markdownContentViewModel;
  const ui::EdgeInsets padding{12, 0, 12, 8};
  MarkdownContentView& contentView() { return *contentView_; }

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  ViewComponent component_{component::TableCell{}, 0};
  std::shared_ptr<MarkdownContentView> contentView_;
};

}  // namespace zorb::markdown
