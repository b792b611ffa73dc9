// PlainReplyCell: a reply row that shows the reply's rendered markdown and
// nothing else (no action bar, sources or follow-ups). Stands in for the
// message cells' reply cell (ZorbMessageCell) in the transcript's cell
// factory until that cell exists; the factory then makes the real one.
//
// The components come from the screen's content loader, cached under the
// reply's (local id, text); a reply not rendered yet shows nothing and
// measures 0.
//
// Main loop only. Holds its screen weakly.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/conversation/cells/message_cell.h"
#include "app/conversation/cells/zorb_message_cell_view_model.h"
#include "platform/ui/views/view.h"

namespace zorb::markdown {
class MarkdownContentView;
}

namespace zorb::conversation {

class PlainReplyCell : public ui::View, public MessageCell {
 public:
  static constexpr const char* kReuseIdentifier = "ZorbMessageCellIdentifier";

  PlainReplyCell();
  std::string className() const override { return "ZorbMessageCell"; }
  std::string reuseIdentifier() const override { return kReuseIdentifier; }
  std::shared_ptr<MessageCellDelegate> delegate() const override { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<MessageCellDelegate>& delegate) override { delegate_ = delegate; }
  void configure(const MessageViewModel& viewModel) override;
  ui::View& view() override { return *this; }

  const std::optional<ZorbMessageCellViewModel>& viewModel() const { return viewModel_; }
  const std::shared_ptr<markdown::MarkdownContentView>& contentView() const { return contentView_; }
  bool isVoice() const { return isVoice_; }
  void updateVoiceState(bool isVoice, bool isLastReply) { isVoice_ = isVoice && isLastReply; }

  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;

 private:
  std::weak_ptr<MessageCellDelegate> delegate_;
  std::optional<ZorbMessageCellViewModel> viewModel_;
  std::shared_ptr<markdown::MarkdownContentView> contentView_;
  bool isVoice_ = false;
};

}  // namespace zorb::conversation
