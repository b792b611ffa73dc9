// FollowUpChipView: one follow-up suggestion under the last reply, a
// full-width row: the reply arrow, the suggestion's text (as many lines as
// it needs) and a hairline divider below. A tap gives a medium haptic and
// runs `tapAction`; a press shrinks the chip slightly on a spring.
//
// Main loop only.
//
//   auto chip = std::make_shared<FollowUpChipView>();
//   chip->labelLabel->setText("Compare the routes");
//   chip->tapAction = [weakCell, suggestion] { ... };
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/view.h"

namespace zorb::conversation {

class FollowUpChipView : public ui::View {
 public:
  explicit FollowUpChipView(const ui::Rect& frame = {});
  std::string className() const override { return "FollowUpChipView"; }

  const std::shared_ptr<ui::ImageView> iconImageView;
  const std::shared_ptr<ui::Label> labelLabel;
  const std::shared_ptr<ui::View> dividerView;
  // Holds icon and label at the chip's corner, placed in its coordinates.
  const std::shared_ptr<ui::View> horizontalStackView;
  std::function<void()> tapAction;
  static constexpr double kHorizontalSpacing = 8;
  static constexpr double kVerticalPadding = 12;
  static constexpr double kIconSize = 20;

  void handleTap();

  // The proposed width; the text's height (at least 20) plus 24.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
  void touchesBegan(const std::vector<ui::Touch*>& touches) override;
  void touchesEnded(const std::vector<ui::Touch*>& touches) override;
  void touchesCancelled(const std::vector<ui::Touch*>& touches) override;

 private:
  void animateScale(double scale, double duration, double damping, double velocity);
};

}  // namespace zorb::conversation
