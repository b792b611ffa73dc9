// RetryButton: the rounded, blurred action button of an ErrorView (Retry or
// Edit), with press feedback; the blue variant tints its fill, border, title
// and icon blue. A tap anywhere on it runs the configuration's action, read
// at the tap, so owners may replace the action after creation.
//
// Main loop only.
//
//   auto retry = std::make_shared<RetryButton>(ErrorView::ButtonConfiguration{"Retry", "arrow.clockwise"});
//   retry->buttonConfiguration.action = [] { regenerate(); };
#pragma once

#include <memory>
#include <string>

#include "app/conversation/cells/reply/error_view.h"
#include "app/ui/kit/custom_button.h"
#include "app/ui/kit/uneven_rounded_rectangle_view.h"
#include "platform/ui/core/edge_insets.h"
#include "platform/ui/views/image_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::conversation {

class RetryButton : public appui::CustomButton {
 public:
  explicit RetryButton(ErrorView::ButtonConfiguration configuration);
  std::string className() const override { return "RetryButton"; }

  // The blue of the big variant.
  static ui::Color blue();

  const std::shared_ptr<appui::UnevenRoundedRectangleView> backgroundView;
  const std::shared_ptr<ui::VisualEffectView> blurView;
  const std::shared_ptr<ui::ImageView> iconImageView;
  const std::shared_ptr<ui::Label> titleLabel;
  ErrorView::ButtonConfiguration buttonConfiguration;
  const ui::EdgeInsets contentInsets{10, 20, 10, 20};

  void handleTap();

  // Icon + 20 + 10 + title + 20 wide, the taller of the two + 20 high,
  // each limited to the proposal.
  ui::Size sizeThatFits(ui::Size size) const override;
  void layoutSubviews() override;
};

}  // namespace zorb::conversation
