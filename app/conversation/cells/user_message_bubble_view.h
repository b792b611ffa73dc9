// UserMessageBubbleView: the text of a user turn in the transcript's bubble
// (24-point corners, 12 at the bottom right), inset 16 by 12. A long press
// offers "Copy" and, on the latest user turn outside companion
// conversations, "Edit"; selecting text adds "Select All" and "Unselect" to
// the edit menu where they make sense. A turn still being sent shows its
// text italic at half opacity.
//
// Main loop only. The owner sets `text` or `isItalic` and then calls
// `updateText`.
//
//   auto bubble = std::make_shared<UserMessageBubbleView>("Hello", false);
//   bubble->isLastMessage = true;
//   bubble->edit = [] { beginEditing(); };
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/kit/uneven_rounded_rectangle_view.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/views/attributed_text_view.h"
#include "platform/ui/views/context_menu.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

class UserMessageBubbleView : public ui::View {
 public:
  UserMessageBubbleView(std::string text, bool isItalic);
  std::string className() const override { return "UserMessageBubbleView"; }

  std::string text;
  bool isItalic;
  const std::shared_ptr<ui::AttributedTextView> label;
  const std::shared_ptr<appui::UnevenRoundedRectangleView> bubbleView;
  bool isLastMessage = false;
  bool isCompanionConversation = false;
  std::function<void()> edit;
  const ui::EdgeInsets padding{12, 16, 12, 16};

  // Renders `text` with the body font (italic and at half opacity when
  // `isItalic`) and 2.75 points between lines.
  virtual void updateText();

  // The long-press menu.
  std::shared_ptr<ui::Menu> contextMenu();
  // The edit menu of the text for `range`, from the suggested entries.
  static std::shared_ptr<ui::Menu> editMenu(ui::AttributedTextView& view, ui::TextRange range,
                                            const std::vector<ui::MenuElement>& suggested);

  // The text's fitting size for the proposed width less 32, plus 32 by 24.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  class EditMenuDelegate;
  std::shared_ptr<EditMenuDelegate> editMenuDelegate_;
};

}  // namespace zorb::conversation
