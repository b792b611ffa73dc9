// UserMessageCell: one turn written by the user, as the transcript shows it:
// from top to bottom the attachments grid (top-left), the text in its bubble
// (flush right, at most the width less 28) and, when the turn has other
// versions outside companion conversations, the version switcher (flush
// right), 12 points apart. Subviews appear on the first configuration, are
// updated in place while the turn is the same, and leave when their
// condition no longer holds; the grid is rebuilt only when the attachments
// change.
//
// Main loop only. The cell holds the conversation screen weakly: the
// screen's pool holds its cells, so a strong link back would keep both
// alive, and the screen's subscriptions with them. Every closure the cell
// hands out holds it weakly.
//
//   auto cell = std::make_shared<UserMessageCell>();
//   cell->setDelegate(screen);
//   cell->configure(UserMessageCellViewModel(turn, 2, 1, true));
//   cell->setFrame({0, y, width, cell->sizeThatFits({width, 0}).height});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/conversation/cells/attachments/user_attachments_grid_view.h"
#include "app/conversation/cells/message_cell.h"
#include "app/conversation/cells/user_message_cell_view_model.h"
#include "app/models/message.h"
#include "platform/ui/views/view.h"

namespace zorb::appui {
class SiblingSwitcherActionView;
}

namespace zorb::conversation {

class UserMessageBubbleView;

class UserMessageCell : public ui::View, public MessageCell {
 public:
  static constexpr const char* kReuseIdentifier = "UserMessageCellIdentifier";

  // `attachments` serves the grid: without a store empty tiles, without a
  // folder "attachment-previews" in the temporary directory.
  explicit UserMessageCell(UserAttachmentsGridView::Options attachments = {});
  ~UserMessageCell() override;
  std::string className() const override { return "UserMessageCell"; }

  std::string reuseIdentifier() const override { return kReuseIdentifier; }
  std::shared_ptr<MessageCellDelegate> delegate() const override { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<MessageCellDelegate>& delegate) override { delegate_ = delegate; }
  // Acts on a UserMessageCellViewModel only. An equal message with the same
  // `isLastMessage` changes nothing, even when the other fields differ.
  void configure(const MessageViewModel& viewModel) override;
  ui::View& view() override { return *this; }

  // Shows the next (`forward`) or previous version of the turn through the
  // conversation store; nothing without a screen or a message.
  virtual void switchSibling(bool forward);

  const std::optional<models::Message>& message() const { return message_; }
  bool isLastMessage() const { return isLastMessage_; }
  bool isCompanionConversation() const { return isCompanionConversation_; }
  const std::shared_ptr<UserAttachmentsGridView>& attachmentsView() const { return attachmentsView_; }
  const std::shared_ptr<UserMessageBubbleView>& contentView() const { return contentView_; }
  const std::shared_ptr<appui::SiblingSwitcherActionView>& actionsView() const { return actionsView_; }

  static constexpr double kSpacing = 12;
  static constexpr double kLeadingMargin = 28;

  // The proposed width; the present subviews' heights with 12 between them.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  // Puts the turn back into the composer through the screen's chat view
  // model; nothing once the screen is gone.
  std::function<void()> editAction(const models::Message& message);

  UserAttachmentsGridView::Options attachmentOptions_;
  std::optional<models::Message> message_;
  bool isLastMessage_ = false;
  bool isCompanionConversation_ = false;
  std::weak_ptr<MessageCellDelegate> delegate_;
  std::shared_ptr<UserAttachmentsGridView> attachmentsView_;
  std::shared_ptr<UserMessageBubbleView> contentView_;
  std::shared_ptr<appui::SiblingSwitcherActionView> actionsView_;
};

}  // namespace zorb::conversation
