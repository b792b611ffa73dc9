// MarkdownBlockQuoteView: a block quote of a reply: a faintly tinted box
// with a 4-point bar along its left edge around a nested content view that
// shows the quote's own blocks, 20 points in from the sides and 8 from top
// and bottom. Updates go to the nested view, whose diff leaves unchanged
// blocks alone.
//
// Lives on the main loop. Reports indent 0 whatever component it shows.
//
//   auto quote = std::make_shared<MarkdownBlockQuoteView>(viewModel, component, 1);
//   quote->sizeThatFits({300, 0});   // nested height at 260, plus 16
#pragma once

#include <memory>
#include <string>

#include "app/markdown/content/markdown_content.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/views/view.h"

namespace zorb::markdown {

class MarkdownContentView;
class MarkdownContentViewModel;

class MarkdownBlockQuoteView : public ui::View, public MarkdownContent {
 public:
  MarkdownBlockQuoteView(std::shared_ptr<MarkdownContentViewModel> viewModel, const ViewComponent& component,
                         int nestingDepth);
  std::string className() const override { return "MarkdownBlockQuoteView"; }

  const std::shared_ptr<MarkdownContentViewModel> markdownContentViewModel;
  const ui::EdgeInsets padding{8, 20, 8, 20};
  MarkdownContentView& contentView() { return *contentView_; }
  const ui::View& leftVerticalIndicator() const { return *leftVerticalIndicator_; }

  const ViewComponent& component() const override { return component_; }
  void update(const ViewComponent& component, bool animated) override;

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  ViewComponent component_{component::BlockQuote{}, 0};
  std::shared_ptr<MarkdownContentView> contentView_;
  std::shared_ptr<ui::View> leftVerticalIndicator_;
  std::shared_ptr<ui::View> backgroundView_;
};

}  // namespace zorb::markdown
