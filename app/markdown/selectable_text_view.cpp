#include "app/markdown/selectable_text_view.h"

#include <cmath>

namespace zorb::markdown {

using namespace ui::nodes;

std::shared_ptr<ui::Menu> SelectableTextView::Coordinator::editMenu(ui::AttributedTextView& textView,
                                                                   std::vector<ui::MenuElement> suggested) const {
  auto title = [](const ui::MenuElement& e) {
    if (auto* action = std::get_if<ui::MenuAction>(&e)) return action->title;
    return std::get<std::shared_ptr<ui::Menu>>(e)->title;
  };
  // Inserted as the second entry, or the first when nothing is suggested.
  auto insertSecond = [&](ui::MenuAction action) {
    suggested.insert(suggested.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(suggested.size())),
                     std::move(action));
  };
  const ui::TextRange selection = textView.selectedRange();
  std::weak_ptr<ui::View> weak = textView.sharedSelf();
  if (!selection.empty()) {
    insertSecond(ui::MenuAction::make("Unselect", [weak] {
      if (auto view = std::static_pointer_cast<ui::AttributedTextView>(weak.lock())) view->setSelectedRange({0, 0});
    }));
  }
  const bool allSelected = selection.location == 0 && selection.end() == textView.attributedText().length();
  const bool offered = std::any_of(suggested.begin(), suggested.end(),
                                   [&](const ui::MenuElement& e) { return title(e) == "Select All"; });
  if (!allSelected && !offered) {
    insertSecond(ui::MenuAction::make("Select All", [weak] {
      if (auto view = std::static_pointer_cast<ui::AttributedTextView>(weak.lock())) view->selectAll();
    }));
  }
  return ui::Menu::make("", std::move(suggested));
}

std::shared_ptr<SelectableTextView::Coordinator> SelectableTextView::makeCoordinator() const {
  return std::make_shared<Coordinator>(std::nullopt, dynamicTypeSize);
}

std::shared_ptr<CustomUITextView> SelectableTextView::makeUIView(const std::shared_ptr<Coordinator>& coordinator) const {
  auto view = std::make_shared<CustomUITextView>();
  view->editMenuProvider = [coordinator](ui::AttributedTextView& textView, ui::TextRange,
                                         std::vector<ui::MenuElement> suggested) {
    return coordinator->editMenu(textView, std::move(suggested));
  };
  view->isSelectable = true;
  view->isUserInteractionEnabled = true;
  view->isEditable = false;
  view->backgroundColor = ui::Color::clear();
  view->lineFragmentPadding = 0;
  view->textContainerInset = {};
  view->isScrollEnabled = false;
  view->adjustsFontForContentSizeCategory = true;
  view->setAttributedText(text);
  view->animatedRanges.clear();
  view->animationDuration = 0.5;
  return view;
}

void SelectableTextView::updateUIView(CustomUITextView& view) const {
  if (view.attributedText().utf16() != text.utf16()) view.updateAttributedText(text);
}

ui::Size SelectableTextView::sizeThatFits(const ui::ProposedSize& proposal, CustomUITextView& view,
                                          Coordinator& coordinator) const {
  double width = proposal.width.value_or(ui::kLayoutFittingExpandedSize.width);
  const ui::Rect bounds = view.bounds();
  if (std::abs(width - bounds.width()) <= 5 && coordinator.sizedText == view.text() &&
      coordinator.dynamicTypeSize == dynamicTypeSize) {
    return bounds.size;
  }
  // The declarative layer's infinity is a very large finite number.
  if (!std::isfinite(width) || width >= ui::ProposedSize::infinity().width.value()) width = 0;
  if (width == 0) return {0, 0};
  const double height = view.sizeThatFits({width, ui::kLayoutFittingCompressedSize.height}).height;
  view.layoutHorizontalRules({width, height});
  view.setBounds({bounds.origin, {width, height}});
  coordinator.sizedText = view.text();
  coordinator.dynamicTypeSize = dynamicTypeSize;
  return {width, height};
}

ui::Node SelectableTextView::body() const {
  const SelectableTextView self = *this;
  return Component([self](ui::BuildContext& ctx) {
    // Made with the view, kept while it stays in the tree.
    std::shared_ptr<Coordinator> shared = ctx.state<std::shared_ptr<Coordinator>>(self.makeCoordinator()).get();
    return Hosted([self, shared] { return std::shared_ptr<ui::View>(self.makeUIView(shared)); },
                  [self](ui::View& view) { self.updateUIView(static_cast<CustomUITextView&>(view)); },
                  [self, shared](ui::View& view, const ui::ProposedSize& proposal) {
                    return self.sizeThatFits(proposal, static_cast<CustomUITextView&>(view), *shared);
                  });
  });
}

}  // namespace zorb::markdown
