// NewMarkdownTableHeaderView: a header cell of a reply's table: a table
// cell with a sort button at its bottom-right corner showing the column's
// sort state (up-down chevron in the neutral tint when unsorted, up or down
// in the label colour when sorted).
//
// Lives on the main loop.
//
//   header->updateSortIcon(true, true);   // "chevron.up", label colour
#pragma once

#include <memory>
#include <string>

#include "app/markdown/content/new_markdown_table_cell_view.h"
#include "app/ui/kit/zb_button.h"

namespace zorb::markdown {

class NewMarkdownTableHeaderView : public NewMarkdownTableCellView {
 public:
  NewMarkdownTableHeaderView(std::shared_ptr<appui::ZBButton> sortButton,
                             std::shared_ptr<MarkdownContentViewModel> viewModel, const ViewComponent& component,
                             int nestingDepth);
  std::string className() const override { return "NewMarkdownTableHeaderView"; }

  const std::shared_ptr<appui::ZBButton> sortButton;
  // The symbol the button shows now.
  std::string sortSymbol() const { return symbol_; }

  void updateSortIcon(bool isActive, bool isAscending);

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  std::string symbol_ = "chevron.up.chevron.down";
};

}  // namespace zorb::markdown
