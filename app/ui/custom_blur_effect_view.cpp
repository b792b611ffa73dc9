#include "app/ui/custom_blur_effect_view.h"

namespace zorb::appui {

CustomBlurEffectView::CustomBlurEffectView(std::optional<ui::Color> colorTint, double blurRadius,
                                           double colorTintAlpha)
    : ui::View(ui::Rect{}), blurRadius_(blurRadius), colorTint_(std::move(colorTint)), colorTintAlpha_(colorTintAlpha) {
  setBackgroundColor(ui::Color::clear());
  recreateEffectView();
}

void CustomBlurEffectView::recreateEffectView() {
  if (visualEffectView_) visualEffectView_->removeFromSuperview();
  ui::VisualEffect effect{ui::BlurStyle::extraLight};
  effect.blurRadius = blurRadius_;
  // A plain blur: only the tint view colours it.
  effect.materialFill = false;
  visualEffectView_ = std::make_shared<ui::VisualEffectView>(effect);
  visualEffectView_->setFrame(bounds());
  visualEffectView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  // The tint lies over the blur inside the effect view, as the system's own
  // tint layer does.
  tintView_ = std::make_shared<ui::View>(visualEffectView_->bounds());
  tintView_->setAutoresizingMask(ui::Autoresizing::flexibleWidth | ui::Autoresizing::flexibleHeight);
  tintView_->setUserInteractionEnabled(false);
  visualEffectView_->insertSubview(tintView_, 0);
  insertSubview(visualEffectView_, 0);
  retint();
}

void CustomBlurEffectView::retint() {
  tintView_->setBackgroundColor(colorTint_);
  tintView_->setAlpha(colorTintAlpha_);
}

void CustomBlurEffectView::setBlurRadius(double radius) {
  blurRadius_ = radius;
  recreateEffectView();
}

void CustomBlurEffectView::setColorTint(std::optional<ui::Color> tint) {
  colorTint_ = std::move(tint);
  retint();
}

void CustomBlurEffectView::setColorTintAlpha(double alpha) {
  colorTintAlpha_ = alpha;
  retint();
}

ui::Node CustomBlurEffectViewRepresentable(double radius, std::optional<ui::Color> color, double colorAlpha) {
  return ui::nodes::Hosted([radius, color, colorAlpha] {
    return std::make_shared<CustomBlurEffectView>(color, radius, colorAlpha);
  });
}

}  // namespace zorb::appui
