/*
 * Turns a user message into up to three stacked subviews. configure stores the message, then
 * decides for the grid, the bubble and the switcher in turn whether to create, update or drop it.
 * A null pointer is the only record that a part is absent. sizeThatFits and layoutSubviews read
 * those same pointers, so the two have to agree on order, spacing and offered widths. Taps come
 * back through closures that look up the screen's chat view model when they run.
 */
#include "app/conversation/cells/user_message_cell.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include "app/chat/assets_manager.h"
#include "app/chat/chat_view_model.h"
#include "app/conversation/cells/switch_sibling.h"
#include "app/conversation/cells/user_message_bubble_view.h"
#include "app/models/text_utils.h"
#include "app/ui/kit/sibling_switcher_action_view.h"

namespace zorb::conversation {

namespace {

// Places `view` at `frame` through its bounds size and centre, so a view
// with a moved anchor point or a transform still lands there.
void place(ui::View& view, const ui::Rect& frame) {
  ui::Rect bounds = view.bounds();
  bounds.size = frame.size;
  view.setBounds(bounds);
  // The centre is where the anchor point lands in the parent. With anchor (0.5, 0.5) a frame at
  // (10, 20) of 100 by 40 gives (60, 40); with anchor (0, 0) it gives (10, 20).
  view.setCenter({frame.origin.x + frame.size.width * view.layer().anchorPoint.x,
                  frame.origin.y + frame.size.height * view.layer().anchorPoint.y});
}

}  // namespace

UserMessageCell::UserMessageCell(UserAttachmentsGridView::Options attachments)
    : attachmentOptions_(std::move(attachments)) {}
UserMessageCell::~UserMessageCell() = default;

std::function<void()> UserMessageCell::editAction(const models::Message& message) {
  std::weak_ptr<UserMessageCell> weak = std::static_pointer_cast<UserMessageCell>(sharedSelf());
  // The message is captured by value, so the action does not depend on what the cell shows when it
  // runs.
  return [weak, message] {
    auto cell = weak.lock();
    if (!cell) return;
    auto screen = cell->delegate();
    if (!screen) return;
    if (auto chat = screen->getChatViewModel()) chat->beginEditingMessage(message);
  };
}

void UserMessageCell::configure(const MessageViewModel& viewModel) {
  const auto* vm = dynamic_cast<const UserMessageCellViewModel*>(&viewModel);
  if (!vm) return;
  if (message_ && *message_ == vm->message && vm->isLastMessage == isLastMessage_) return;
  // Has to be read before message_ is overwritten; afterwards it would always be true and an
  // existing grid would keep its old tiles.
  const bool attachmentsUnchanged = message_ && message_->messageAttachments == vm->message.messageAttachments;
  message_ = vm->message;
  isLastMessage_ = vm->isLastMessage;
  isCompanionConversation_ = vm->isCompanionConversation;
  auto edit = editAction(vm->message);

  if (vm->message.messageAttachments.empty()) {
    if (attachmentsView_) attachmentsView_->removeFromSuperview();
    attachmentsView_.reset();
  } else if (!attachmentsUnchanged || !attachmentsView_) {
    if (attachmentsView_) attachmentsView_->removeFromSuperview();
    // The options are moved into the grid, so each grid gets a copy and attachmentOptions_ stays
    // intact for the next rebuild.
    UserAttachmentsGridView::Options options = attachmentOptions_;
    if (options.previewDirectory.empty()) {
      std::error_code ec;
      options.previewDirectory = std::filesystem::temp_directory_path(ec) / "attachment-previews";
    }
    attachmentsView_ =
        UserAttachmentsGridView::make(vm->message.messageAttachments, vm->isSharedConversation, std::move(options));
    attachmentsView_->setEdit(edit);
    addSubview(attachmentsView_);
  }

  // A message of only spaces and line breaks counts as empty and gets no bubble.
  const std::string text = models::trimmedWhitespaceAndNewlines(vm->message.message);
  if (text.empty()) {
    if (contentView_) contentView_->removeFromSuperview();
    contentView_.reset();
  } else {
    const bool italic = vm->message.state.is(models::Message::State::Case::inProgress);
    if (contentView_) {
      contentView_->text = text;
      contentView_->isItalic = italic;
      contentView_->updateText();
    } else {
      contentView_ = std::make_shared<UserMessageBubbleView>(text, italic);
    }
    contentView_->isLastMessage = vm->isLastMessage;
    contentView_->isCompanionConversation = vm->isCompanionConversation;
    contentView_->edit = edit;
    if (contentView_->superview() == this) {
      bringSubviewToFront(contentView_.get());
    } else {
      addSubview(contentView_);
    }
  }

  // siblings counts this version too, so 1 means there is nothing to switch to.
  if (vm->siblings < 2 || vm->isCompanionConversation) {
    if (actionsView_) actionsView_->removeFromSuperview();
    actionsView_.reset();
  } else if (actionsView_) {
    actionsView_->update(vm->siblings, vm->currentIndex);
  } else {
    actionsView_ = std::make_shared<appui::SiblingSwitcherActionView>(vm->siblings, vm->currentIndex);
    // The cell owns the switcher and the switcher owns these closures, so a strong capture would
    // form a cycle.
    std::weak_ptr<UserMessageCell> weak = std::static_pointer_cast<UserMessageCell>(sharedSelf());
    actionsView_->backward = [weak] {
      if (auto cell = weak.lock()) cell->switchSibling(false);
    };
    actionsView_->forward = [weak] {
      if (auto cell = weak.lock()) cell->switchSibling(true);
    };
    addSubview(actionsView_);
  }
}

void UserMessageCell::switchSibling(bool forward) {
  auto screen = delegate();
  if (!screen || !message_) return;
  auto chat = screen->getChatViewModel();
  if (!chat) return;
  // The qualification is needed: inside the class the plain name finds the member, which hides the
  // free function.
  conversation::switchSibling(*chat, message_->localID, forward);
}

ui::Size UserMessageCell::sizeThatFits(ui::Size size) const {
  double height = 0;
  int present = 0;
  if (attachmentsView_) {
    height += attachmentsView_->sizeThatFits(size).height;
    ++present;
  }
  if (contentView_) {
    height += contentView_->sizeThatFits({size.width - kLeadingMargin, size.height}).height;
    ++present;
  }
  if (actionsView_) {
    height += actionsView_->sizeThatFits(size).height;
    ++present;
  }
  // Gaps lie only between parts: three parts add 24, two add 12, one adds none.
  if (present > 1) height += kSpacing * (present - 1);
  return {size.width, height};
}

void UserMessageCell::layoutSubviews() {
  View::layoutSubviews();
  const double width = bounds().width();
  double top = 0;
  if (attachmentsView_) {
    const ui::Size s = attachmentsView_->sizeThatFits(bounds().size);
    place(*attachmentsView_, {0, 0, s.width, s.height});
    top = s.height + kSpacing;
  }
  if (contentView_) {
    // At a width of 320 the bubble is offered 292; if it takes 200 by 40, its left edge lands at
    // 120. Below a grid 100 high its top is 112 and the switcher's is 164.
    const ui::Size s = contentView_->sizeThatFits({width - kLeadingMargin, 0});
    place(*contentView_, {width - s.width, top, s.width, s.height});
    top += s.height + kSpacing;
  }
  if (actionsView_) {
    const ui::Size s = actionsView_->sizeThatFits(bounds().size);
    place(*actionsView_, {width - s.width, top, s.width, s.height});
  }
}

}  // namespace zorb::conversation
