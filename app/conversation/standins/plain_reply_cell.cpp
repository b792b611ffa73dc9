#include "app/conversation/standins/plain_reply_cell.h"

#include "app/chat/chat_view_model.h"
#include "app/markdown/components/content_loader.h"
#include "app/markdown/content/markdown_content_view.h"

namespace zorb::conversation {

PlainReplyCell::PlainReplyCell()
    : contentView_(std::make_shared<markdown::MarkdownContentView>(
          std::make_shared<markdown::MarkdownContentViewModel>())) {
  addSubview(contentView_);
}

void PlainReplyCell::configure(const MessageViewModel& viewModel) {
  const auto* reply = dynamic_cast<const ZorbMessageCellViewModel*>(&viewModel);
  if (!reply) return;
  const bool sameReply = viewModel_ && viewModel_->message.localID == reply->message.localID;
  viewModel_ = *reply;
  contentView_->markdownContentViewModel->messageId = reply->message.localID;
  contentView_->markdownContentViewModel->cards = reply->message.zorbCards;
  const markdown::ComponentList* components = nullptr;
  if (auto screen = delegate()) {
    if (auto chat = screen->getChatViewModel()) {
      components = chat->newContentLoader->cached(reply->message.localID, reply->message.message);
    }
  }
  static const markdown::ComponentList kNone;
  contentView_->update(components ? *components : kNone, sameReply);
  setNeedsLayout();
}

ui::Size PlainReplyCell::sizeThatFits(ui::Size size) const {
  return {size.width, contentView_->sizeThatFits({size.width, 0}).height};
}

void PlainReplyCell::layoutSubviews() {
  const double width = bounds().width();
  contentView_->setFrame({0, 0, width, contentView_->sizeThatFits({width, 0}).height});
}

}  // namespace zorb::conversation
