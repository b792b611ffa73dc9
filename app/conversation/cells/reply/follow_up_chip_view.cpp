/*
 * Builds a tappable row from plain views and lays it out by hand. Both sizeThatFits and
 * layoutSubviews derive their geometry from the same label measurement, so the height a parent
 * reserves agrees with the frames set later. Touches and taps take separate paths: began, ended
 * and cancelled only drive the press scale through animateScale, while the tap recognizer leads to
 * handleTap and the owner's callback.
 */
#include "app/conversation/cells/reply/follow_up_chip_view.h"

#include <algorithm>

#include "platform/ui/animation/view_animator.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/core/text_style.h"
#include "platform/ui/views/gesture_recognizer.h"
#include "platform/ui/views/impact_feedback_generator.h"
#include "platform/ui/views/window.h"

namespace zorb::conversation {

FollowUpChipView::FollowUpChipView(const ui::Rect& frame)
    : View(frame),
      iconImageView(std::make_shared<ui::ImageView>(ui::Image::named("zorb-reply", {kIconSize, kIconSize})
                                                        .withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))),
      labelLabel(std::make_shared<ui::Label>()),
      dividerView(ui::View::make()),
      horizontalStackView(ui::View::make()) {
  iconImageView->setContentMode(ui::ContentMode::scaleAspectFit);
  iconImageView->setTintColor(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.5));
  labelLabel->setFont(ui::Font::preferred(ui::TextStyle::callout));
  labelLabel->textColor = ui::Color::system(ui::SystemColor::label);
  labelLabel->setNumberOfLines(0);
  labelLabel->adjustsFontForContentSizeCategory = true;
  dividerView->setBackgroundColor(ui::Color::system(ui::SystemColor::separator));
  horizontalStackView->addSubview(iconImageView);
  horizontalStackView->addSubview(labelLabel);
  addSubview(horizontalStackView);
  addSubview(dividerView);
  setUserInteractionEnabled(true);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addAction([this](ui::GestureRecognizer&) { handleTap(); });
  addGestureRecognizer(tap);
}

void FollowUpChipView::handleTap() {
  // The haptic needs the window's system, so a chip outside a window skips it but still runs the
  // action.
  if (ui::Window* w = window()) ui::ImpactFeedbackGenerator(ui::ImpactStyle::medium, w->system()).impactOccurred();
  if (tapAction) tapAction();
}

ui::Size FollowUpChipView::sizeThatFits(ui::Size size) const {
  // The label gets what icon and gap leave over: 300 proposed gives 272. layoutSubviews has to
  // measure with the same arguments, or the text could wrap to a different height than was
  // reserved.
  const double text = labelLabel->sizeThatFits({size.width - kIconSize - kHorizontalSpacing, 0}).height;
  return {size.width, std::max(kIconSize, text) + 2 * kVerticalPadding};
}

void FollowUpChipView::layoutSubviews() {
  View::layoutSubviews();
  if (layer().anchorPoint.x != 0.5 || layer().anchorPoint.y != 0.5) setAnchorPoint(ui::UnitPoint::center());
  const double w = bounds().width();
  const double h = bounds().height();
  const double textWidth = w - kIconSize - kHorizontalSpacing;
  const double text = labelLabel->sizeThatFits({textWidth, 0}).height;
  // The container has no size of its own, so icon and label show only as long as it does not clip.
  horizontalStackView->setFrame({0, 0, 0, 0});
  // Taking off the padding centres the icon on the text, not on the row: text 42 high makes a row
  // of 66, so y is (66 - 20) / 2 - 12 = 11 and the icon's middle sits at 21.
  iconImageView->setFrame({0, (h - kIconSize) / 2 - kVerticalPadding, kIconSize, kIconSize});
  labelLabel->setFrame({kIconSize + kHorizontalSpacing, 0, textWidth, text});
  dividerView->setFrame({0, text + kVerticalPadding, w, 0.5});
}

void FollowUpChipView::animateScale(double scale, double duration, double damping, double velocity) {
  ui::Window* w = window();
  auto apply = [this, scale] { setTransform(ui::AffineTransform::scale(scale, scale)); };
  // Without a window there is no timeline to animate on, so the final scale is set at once.
  if (!w) {
    apply();
    return;
  }
  ui::ViewAnimator::make(w->timeline(), *this)
      ->animate(ui::AnimationParameters::springDamping(duration, damping, velocity), apply);
}

void FollowUpChipView::touchesBegan(const std::vector<ui::Touch*>& touches) {
  View::touchesBegan(touches);
  animateScale(0.96, 0.6, 0.8, 0.3);
}

void FollowUpChipView::touchesEnded(const std::vector<ui::Touch*>& touches) {
  View::touchesEnded(touches);
  animateScale(1, 0.8, 0.7, 0.2);
}

// A cancelled touch has to spring back too, or the chip would stay at 0.96.
void FollowUpChipView::touchesCancelled(const std::vector<ui::Touch*>& touches) {
  View::touchesCancelled(touches);
  animateScale(1, 0.8, 0.7, 0.2);
}

}  // namespace zorb::conversation
