/*
 * Hosts a native text view in the declarative tree through three callbacks that body() sets up:
 * one makes the view, one passes new text to it and one measures it. The callbacks work on copies
 * of the struct, so state that must outlast an evaluation sits in the coordinator, which the text
 * view owns. There sizeThatFits records the text and text size it last measured, and reads them on
 * the next call to decide whether to measure again.
 */
#include "app/markdown/selectable_text_view.h"

#include <cmath>

namespace zorb::markdown {

namespace {

// Looks at the top level only: a submenu counts by its own title, and its entries are not
// searched.
bool hasTitle(const std::vector<ui::MenuElement>& entries, const std::string& title) {
  for (const ui::MenuElement& entry : entries) {
    if (const auto* action = std::get_if<ui::MenuAction>(&entry); action && action->title == title) return true;
    if (const auto* menu = std::get_if<std::shared_ptr<ui::Menu>>(&entry); menu && *menu && (*menu)->title == title) {
      return true;
    }
  }
  return false;
}

// The minimum keeps the position valid for an empty list, where the new entry becomes the first.
void insertSecond(std::vector<ui::MenuElement>& entries, ui::MenuElement entry) {
  entries.insert(entries.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(1, entries.size())), std::move(entry));
}

bool isInfinite(double length) { return !std::isfinite(length) || length >= 1e299; }

}  // namespace

std::shared_ptr<ui::Menu> SelectableTextView::Coordinator::editMenu(ui::AttributedTextView& view, ui::TextRange range,
                                                                    const std::vector<ui::MenuElement>& suggested) {
  std::vector<ui::MenuElement> entries = suggested;
  // The actions can run after the view is gone, so they hold it weakly and do nothing when the
  // lock fails.
  std::weak_ptr<ui::View> weak = view.sharedSelf();
  auto textView = [weak] { return std::static_pointer_cast<ui::AttributedTextView>(weak.lock()); };
  if (!range.empty()) {
    insertSecond(entries, ui::MenuAction::make("Unselect", [textView] {
                   if (auto v = textView()) v->setSelectedRange({0, 0});
                 }));
  }
  // Empty text counts as fully selected, since both ends are 0. "Select All" is inserted after
  // "Unselect" and pushes it back: Copy alone becomes Copy, Select All, Unselect.
  bool allSelected = range.location == 0 && range.end() == view.attributedText().length();
  if (!allSelected && !hasTitle(entries, "Select All")) {
    insertSecond(entries, ui::MenuAction::make("Select All", [textView] {
                   if (auto v = textView()) v->selectAll();
                 }));
  }
  return ui::Menu::make("", std::move(entries));
}

std::shared_ptr<SelectableTextView::Coordinator> SelectableTextView::makeCoordinator() const {
  return std::make_shared<Coordinator>(dynamicTypeSize);
}

std::shared_ptr<SelectableTextView::TextView> SelectableTextView::makeUIView(std::shared_ptr<Coordinator> coordinator) const {
  auto view = std::make_shared<TextView>();
  view->coordinator = std::move(coordinator);
  // Read back from the view because the parameter has already been moved from.
  view->delegate = view->coordinator;
  view->isSelectable = true;
  view->setUserInteractionEnabled(true);
  view->isEditable = false;
  view->setBackgroundColor(ui::Color::clear());
  view->lineFragmentPadding = 0;
  view->textContainerInset = {};
  view->isScrollEnabled = false;
  view->setAttributedText(text);
  // Cleared after the text is set, so that no range noted for the initial text stays behind.
  view->animatedRanges.clear();
  view->animationDuration = 0.5;
  view->adjustsFontForContentSizeCategory = true;
  return view;
}

void SelectableTextView::updateUIView(TextView& view) const {
  if (text.utf16() == view.attributedText().utf16()) return;
  view.updateAttributedText(text);
}

ui::Size SelectableTextView::sizeThatFits(const ui::ProposedSize& proposal, TextView& view) const {
  double width = proposal.width.value_or(ui::kLayoutFittingExpandedSize.width);
  const Coordinator& coordinator = *view.coordinator;
  // Before the first measurement sizedText is empty and never matches. Afterwards, with bounds 300
  // wide, an offer of 304 returns the old size, still 300 wide.
  if (std::fabs(width - view.bounds().width()) <= 5 && coordinator.sizedText == view.text() &&
      coordinator.dynamicTypeSize == dynamicTypeSize) {
    return view.bounds().size;
  }
  // Returns before the coordinator or the bounds are touched, so an infinite offer does not spoil
  // the last real measurement.
  if (isInfinite(width)) width = 0;
  if (width == 0) return {0, 0};
  double height = view.sizeThatFits({width, ui::kLayoutFittingCompressedSize.height}).height;
  // The container needs its final size before layout runs, and the rules are placed on the
  // finished layout, so these steps must keep their order.
  view.setTextContainerSize(ui::Size{width, height});
  view.ensureLayout();
  placeHorizontalRules(view, width);
  // The next call compares its offered width with these bounds; they must change together with the
  // coordinator's record below.
  view.setBounds({view.bounds().minX(), view.bounds().minY(), width, height});
  view.coordinator->sizedText = view.text();
  view.coordinator->dynamicTypeSize = dynamicTypeSize;
  return {width, height};
}

ui::Node SelectableTextView::body() const {
  SelectableTextView self = *this;
  // Mutable because each evaluation writes the current text size into the captured copy before the
  // inner callbacks copy it in turn.
  return ui::nodes::Component([self](ui::BuildContext& ctx) mutable {
    self.dynamicTypeSize = ctx.traits().preferredContentSizeCategory;
    return ui::nodes::Hosted([self] { return self.makeUIView(self.makeCoordinator()); },
                             [self](ui::View& view) { self.updateUIView(static_cast<TextView&>(view)); },
                             [self](const ui::ProposedSize& proposal, ui::View& view) -> std::optional<ui::Size> {
                               return self.sizeThatFits(proposal, static_cast<TextView&>(view));
                             });
  });
}

}  // namespace zorb::markdown
