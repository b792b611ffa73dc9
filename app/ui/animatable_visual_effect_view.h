// AnimatableVisualEffectView: a backdrop that blurs what lies behind it to
// a chosen strength and springs smoothly between strengths. The strength
// (0 no blur, 1 the full `blurEffect`) is the fraction of a paused
// animation from no effect to the blur; a spring (stiffness 270, damping
// 36), stepped once a frame, moves that fraction towards the strength
// asked for, and asking again while it runs only moves its target.
// Changing `blurEffect` rebuilds the animation at the same strength.
//
// The view starts invisible (alpha 0) at strength 0 and lets touches
// through. Callers show it by raising the alpha and animating to
// `maxEffectPercentage`, and hide it by animating to 0 and fading the alpha.
//
// Lives on the main loop. The spring runs on the timeline of the window the
// view is in, and its display link ends once the spring arrives; outside a
// window a new strength applies at once.
//
//   auto backdrop = std::make_shared<AnimatableVisualEffectView>();
//   backdrop->maxEffectPercentage = 0.3;
//   backdrop->setAlpha(1);
//   backdrop->animateFraction(backdrop->maxEffectPercentage);
#pragma once

#include <memory>

#include "app/ui/spring_animator.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::appui {

class AnimatableVisualEffectView : public ui::View {
 public:
  AnimatableVisualEffectView();
  ~AnimatableVisualEffectView() override;
  std::string className() const override { return "AnimatableVisualEffectView"; }

  // A paused animation from no effect to `effect`, scrubbed by its fraction.
  class EffectAnimator {
   public:
    EffectAnimator(ui::VisualEffectView& view, ui::VisualEffect effect) : view_(view), effect_(effect) {}
    double fractionComplete() const { return fraction_; }
    void setFractionComplete(double f);
    const ui::VisualEffect& effect() const { return effect_; }

   private:
    ui::VisualEffectView& view_;
    ui::VisualEffect effect_;
    double fraction_ = 0;
  };

  // The strength callers animate to when they show the view; the view
  // itself does not read it.
  double maxEffectPercentage = 1;

  const ui::VisualEffect& blurEffect() const { return blurEffect_; }
  // Rebuilds the animation when `effect` differs from the current one.
  void setBlurEffect(const ui::VisualEffect& effect);

  // Springs the strength towards `target`, clamped to 0...1.
  void animateFraction(double target);

  // The current strength.
  double fraction() const { return animator_ ? animator_->fractionComplete() : 0; }
  const EffectAnimator* animator() const { return animator_.get(); }
  ui::VisualEffectView& effectView() const { return *effectView_; }
  SpringAnimator<double>* springAnimator() const { return springAnimator_.get(); }

  void layoutSubviews() override;

 private:
  void setupAnimator();

  std::shared_ptr<SpringAnimator<double>> springAnimator_;
  std::shared_ptr<ui::VisualEffectView> effectView_;
  std::unique_ptr<EffectAnimator> animator_;
  ui::VisualEffect blurEffect_{ui::BlurStyle::systemThinMaterial, false};
};

}  // namespace zorb::appui
