#include "app/markdown/content/markdown_block_quote_view.h"

#include "app/markdown/content/markdown_content_view.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown {

MarkdownBlockQuoteView::MarkdownBlockQuoteView(std::shared_ptr<MarkdownContentViewModel> viewModel,
                                               const ViewComponent& component, int nestingDepth)
    : markdownContentViewModel(std::move(viewModel)),
      contentView_(std::make_shared<MarkdownContentView>(markdownContentViewModel, nestingDepth)),
      leftVerticalIndicator_(ui::View::make()),
      backgroundView_(ui::View::make()) {
  const ui::Color label = ui::Color::system(ui::SystemColor::label);
  leftVerticalIndicator_->setBackgroundColor(label.withAlphaComponent(0.05));
  leftVerticalIndicator_->layer().cornerRadius = 2;
  backgroundView_->setBackgroundColor(label.withAlphaComponent(0.06));
  backgroundView_->layer().cornerRadius = 3;
  if (const auto* quote = std::get_if<component::BlockQuote>(&component.content)) {
    contentView_->update(quote->content.list(), false);
  }
  addSubview(backgroundView_);
  addSubview(leftVerticalIndicator_);
  addSubview(contentView_);
}

void MarkdownBlockQuoteView::update(const ViewComponent& component, bool animated) {
  const auto* quote = std::get_if<component::BlockQuote>(&component.content);
  if (!quote) return;
  // The reported component stays the empty placeholder, so any non-empty
  // list reaches the nested view, whose own diff finds what changed.
  if (contentEquals(component.content, component_.content)) return;
  contentView_->update(quote->content.list(), animated);
  // The nested blocks' frame follows their width, which may change while
  // the quote keeps its size.
  setNeedsLayout();
}

ui::Size MarkdownBlockQuoteView::sizeThatFits(ui::Size size) const {
  const ui::Size nested = contentView_->sizeThatFits({size.width - padding.left - padding.right, 0});
  return {size.width, nested.height + padding.top + padding.bottom};
}

void MarkdownBlockQuoteView::layoutSubviews() {
  View::layoutSubviews();
  const double w = bounds().width();
  const double h = bounds().height();
  leftVerticalIndicator_->setFrame({0, 0, 4, h});
  backgroundView_->setFrame({0, 0, w, h});
  const ui::Size nested = contentView_->sizeThatFits({w - padding.left - padding.right, 0});
  contentView_->setFrame({padding.left, padding.top, nested.width, nested.height});
}

}  // namespace zorb::markdown
