/*
 * Shows the text in a selectable, read-only label over a rounded background and builds its two
 * menus. A long press reaches contextMenu through the interaction attached in the constructor,
 * while a text selection goes from the label through EditMenuDelegate to the static editMenu.
 * Measuring and layout both use fittedText, so the label wraps the same way in each.
 */
#include "app/conversation/cells/user_message_bubble_view.h"

#include <algorithm>

#include "platform/ui/core/system_color.h"
#include "platform/ui/views/system_recorder.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

// Keeps no pointer to the bubble: the menu is built from the text view passed in, which is why
// editMenu can be static.
class UserMessageBubbleView::EditMenuDelegate : public ui::AttributedTextViewDelegate {
 public:
  std::shared_ptr<ui::Menu> editMenu(ui::AttributedTextView& view, ui::TextRange range,
                                     const std::vector<ui::MenuElement>& suggested) override {
    return UserMessageBubbleView::editMenu(view, range, suggested);
  }
};

UserMessageBubbleView::UserMessageBubbleView(std::string initialText, bool italic)
    : text(std::move(initialText)),
      isItalic(italic),
      label(std::make_shared<ui::AttributedTextView>()),
      bubbleView(std::make_shared<appui::UnevenRoundedRectangleView>()),
      editMenuDelegate_(std::make_shared<EditMenuDelegate>()) {
  label->font = ui::Font::preferred(ui::TextStyle::body);
  label->isEditable = false;
  label->isScrollEnabled = false;
  label->isSelectable = true;
  label->setBackgroundColor(ui::Color::clear());
  // With no inset or fragment padding of its own, the label measures as bare text, and the
  // bubble's `padding` is the whole margin.
  label->textContainerInset = {};
  label->lineFragmentPadding = 0;
  label->delegate = editMenuDelegate_;
  addSubview(bubbleView);
  addSubview(label);
  // A virtual call in a constructor runs this class's version, so a subclass that overrides
  // updateText has to call it again itself.
  updateText();
  // The interaction lives with the bubble, so the provider never outlives it.
  ui::ContextMenuInteraction::attach(*this, [this] { return contextMenu(); });
}

void UserMessageBubbleView::updateText() {
  const ui::Font body = ui::Font::preferred(ui::TextStyle::body);
  ui::TextAttributes attributes;
  ui::ParagraphStyle paragraph;
  paragraph.lineSpacing = 2.75;
  attributes.paragraphStyle = paragraph;
  attributes.font = isItalic ? body.italic() : body;
  attributes.foregroundColor = ui::Color::system(ui::SystemColor::label).withAlphaComponent(isItalic ? 0.5 : 1);
  label->setAttributedText(ui::AttributedString(text, attributes));
}

// The menu is built anew on each call, so it follows the current flags. Copy reads `text` when
// chosen, and does nothing while the bubble is outside a window.
std::shared_ptr<ui::Menu> UserMessageBubbleView::contextMenu() {
  std::vector<ui::MenuElement> items;
  ui::MenuAction copy = ui::MenuAction::make("Copy", [this] {
    if (ui::Window* w = window()) w->system().pasteboard.setString(text);
  });
  copy.imageName = "square.on.square";
  items.push_back(copy);
  if (isLastMessage && !isCompanionConversation) {
    ui::MenuAction editAction = ui::MenuAction::make("Edit", [this] {
      if (edit) edit();
    });
    editAction.imageName = "pencil";
    items.push_back(editAction);
  }
  return ui::Menu::make("", std::move(items));
}

std::shared_ptr<ui::Menu> UserMessageBubbleView::editMenu(ui::AttributedTextView& view, ui::TextRange range,
                                                          const std::vector<ui::MenuElement>& suggested) {
  std::vector<ui::MenuElement> items = suggested;
  // Inserts at index 1, or at 0 when the list is empty. A later insert lands ahead of an earlier
  // one: Copy, Look Up with part of the text selected becomes Copy, Select All, Unselect, Look Up.
  auto insertSecond = [&](ui::MenuElement e) {
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(1, items.size())), std::move(e));
  };
  // A menu action may run after the text view is gone, so the actions hold it weakly.
  std::weak_ptr<ui::View> weak = view.sharedSelf();
  if (range.length > 0) {
    insertSecond(ui::MenuAction::make("Unselect", [weak] {
      if (auto v = weak.lock()) static_cast<ui::AttributedTextView&>(*v).setSelectedRange({0, 0});
    }));
  }
  // An empty text with an empty range also counts as whole, so it gets no Select All.
  const bool wholeText = range.location == 0 && range.end() == view.attributedText().length();
  // Looks at the titles of top-level actions, to avoid listing Select All twice.
  const bool offered = std::any_of(suggested.begin(), suggested.end(), [](const ui::MenuElement& e) {
    const auto* action = std::get_if<ui::MenuAction>(&e);
    return action && action->title == "Select All";
  });
  if (!wholeText && !offered) {
    insertSecond(ui::MenuAction::make("Select All", [weak] {
      if (auto v = weak.lock()) static_cast<ui::AttributedTextView&>(*v).selectAll();
    }));
  }
  return ui::Menu::make("", std::move(items));
}

namespace {

// The text's size within `width`: its own width when shorter, wrapped
// otherwise.
ui::Size fittedText(const ui::AttributedTextView& label, double width) {
  // The zero proposal asks for the unwrapped width. With 300 available, a text 80 wide stays 80
  // and one 500 wide wraps at 300; a negative width is raised to 0.
  const double own = label.sizeThatFits({0, 0}).width;
  const double w = std::max(0.0, std::min(own, width));
  return {w, label.sizeThatFits({w, 0}).height};
}

}  // namespace

ui::Size UserMessageBubbleView::sizeThatFits(ui::Size size) const {
  // The 32 and 24 are the sums of `padding` (16 + 16 and 12 + 12) and must change with it.
  // Proposed 358, a long text wraps at 326.
  const ui::Size text = fittedText(*label, size.width - 32);
  return {text.width + 32, text.height + 24};
}

void UserMessageBubbleView::layoutSubviews() {
  View::layoutSubviews();
  bubbleView->setFrame({0, 0, bounds().width(), bounds().height()});
  const ui::Size text = fittedText(*label, bounds().width() - 32);
  label->setFrame({padding.left, padding.top, text.width, text.height});
}

}  // namespace zorb::conversation
