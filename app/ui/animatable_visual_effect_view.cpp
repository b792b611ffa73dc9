/*
 * A blur view whose strength, from 0 to 1, can be set directly or driven by a spring.
 * EffectAnimator writes the effect and its fraction to the inner view, and the spring's callback
 * feeds it on each step. The spring is made on the first animated change that finds a window, then
 * reused.
 */
#include "app/ui/animatable_visual_effect_view.h"

#include <algorithm>

#include "platform/ui/views/window.h"

namespace zorb::appui {

namespace {
constexpr double kStiffness = 270;
constexpr double kDamping = 36;
}  // namespace

void AnimatableVisualEffectView::EffectAnimator::setFractionComplete(double f) {
  fraction_ = f;
  view_.effect = effect_;
  view_.effectFraction = f;
}

AnimatableVisualEffectView::AnimatableVisualEffectView()
    : ui::View(ui::Rect{}), effectView_(std::make_shared<ui::VisualEffectView>(std::nullopt)) {
  setupAnimator();
  setUserInteractionEnabled(false);
  addSubview(effectView_);
  setAlpha(0);
}

AnimatableVisualEffectView::~AnimatableVisualEffectView() {
  if (springAnimator_) springAnimator_->stop();
}

void AnimatableVisualEffectView::layoutSubviews() {
  View::layoutSubviews();
  effectView_->setFrame(bounds());  // pinned to all four edges
}

void AnimatableVisualEffectView::setupAnimator() {
  // Changing the effect at strength 0.6 carries on at 0.6; the first call starts at 0. A running
  // spring looks up animator_ on each step, so it continues with the replacement.
  const double kept = animator_ ? animator_->fractionComplete() : 0;
  animator_ = std::make_unique<EffectAnimator>(*effectView_, blurEffect_);
  animator_->setFractionComplete(kept);
}

void AnimatableVisualEffectView::setBlurEffect(const ui::VisualEffect& effect) {
  if (effect == blurEffect_) return;
  blurEffect_ = effect;
  setupAnimator();
}

void AnimatableVisualEffectView::animateFraction(double target) {
  const double current = animator_->fractionComplete();
  const double clamped = std::clamp(target, 0.0, 1.0);
  ui::Window* w = window();
  if (!springAnimator_) {
    if (!w) {  // nothing would step a spring
      // The strength jumps to its target, and no spring is kept, so a later call with a window can
      // still create one.
      animator_->setFractionComplete(clamped);
      return;
    }
    springAnimator_ = SpringAnimator<double>::make(w->timeline());
    // The view owns the spring and its callback; a strong pointer here would form a cycle and keep
    // the view alive.
    std::weak_ptr<ui::View> weak = sharedSelf();
    springAnimator_->callback = [weak](SpringValue<double>* spring) {
      auto self = std::static_pointer_cast<AnimatableVisualEffectView>(weak.lock());
      if (!self) return;
      // Arrived: the strength stays where it landed, and the link would
      // only tick on with nothing to step; the next call starts another.
      if (!spring) {
        self->springAnimator_->stop();
        return;
      }
      self->animator_->setFractionComplete(std::clamp(spring->value(), 0.0, 1.0));
    };
  }
  // Starting from the present strength lets a new target take over midway without a jump.
  springAnimator_->animate(clamped, current, kStiffness, kDamping);
  if (const auto& link = springAnimator_->displayLink()) link->setPaused(false);
}

}  // namespace zorb::appui
