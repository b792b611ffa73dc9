// CallCell: a run of voice calls in the transcript, as one rounded bubble
// at the trailing edge: one call as a row with a waveform, "Video Call" and
// "<day> · <length>"; several as "Video Calls" with a count badge and the
// days they span with their total length. It only displays: no touches, no
// delegate calls.
//
// Main loop only.
//
//   auto cell = std::make_shared<CallCell>(CallTexts{.now = now, .utcOffsetSeconds = offset});
//   cell->setCallGroups(batch);
//   cell->setFrame({0, y, width, cell->sizeThatFits({width, 0}).height});
#pragma once

#include <memory>
#include <vector>

#include "app/conversation/cells/call_texts.h"
#include "app/conversation/cells/message_cell.h"
#include "app/ui/kit/uneven_rounded_rectangle_view.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

class CallCell : public ui::View, public MessageCell {
 public:
  static constexpr const char* kReuseIdentifier = "CallCell";

  explicit CallCell(CallTexts texts = {});
  std::string className() const override { return "CallCell"; }

  std::string reuseIdentifier() const override { return kReuseIdentifier; }
  std::shared_ptr<MessageCellDelegate> delegate() const override { return delegate_.lock(); }
  void setDelegate(const std::shared_ptr<MessageCellDelegate>& delegate) override { delegate_ = delegate; }
  // The batch arrives through setCallGroups; view models change nothing.
  void configure(const MessageViewModel&) override {}
  ui::View& view() override { return *this; }

  // Replaces the row: none for an empty batch, one call's row, or the
  // summary of several.
  void setCallGroups(std::vector<CallGroup> groups);
  const std::vector<CallGroup>& callGroups() const { return callGroups_; }
  CallTexts texts;

  const std::shared_ptr<appui::UnevenRoundedRectangleView> bubbleView;
  // The row's parts (empty while there is no row).
  const std::shared_ptr<ui::ImageView> iconView;
  const std::shared_ptr<ui::Label> titleLabel;
  const std::shared_ptr<ui::Label> subtitleLabel;
  const std::shared_ptr<ui::Label> badgeLabel;
  const ui::EdgeInsets padding{12, 16, 12, 20};

  // The offered width (0 by 0 for an empty batch); the height of the row's
  // texts at the bubble's text width.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  ui::View* hitTest(ui::Point p) override;

 private:
  // The bubble's width for the offered width and the row's text width.
  double bubbleWidth(double offered) const;
  double badgeWidth() const;

  std::weak_ptr<MessageCellDelegate> delegate_;
  std::vector<CallGroup> callGroups_;
};

}  // namespace zorb::conversation
