/*
 * Builds one closure that sets the end values of a phase, then either runs it directly or hands it
 * to an animator on the window's timeline.
 */
#include "app/ui/kit/press_animation.h"

#include <memory>

#include "platform/ui/views/window.h"

namespace zorb::appui {

ui::AnimationParameters pressAnimationParameters() {
  ui::SpringParameters spring;
  spring.mass = 0.25;
  spring.stiffness = 400;
  // Critical damping for this mass and stiffness is 2 * sqrt(400 * 0.25) = 20, so at 50 the view
  // settles without overshooting.
  spring.damping = 50;
  spring.initialVelocity = 0;
  ui::AnimationParameters p;
  // Not an instant change: durationFromSpring below lets the spring set the length.
  p.duration = 0;
  p.timing = ui::Timing::springTiming(spring);
  p.allowUserInteraction = true;
  p.durationFromSpring = true;
  return p;
}

void pressAnimation(ui::View& view, PressPhase phase) {
  std::weak_ptr<ui::View> weak = view.sharedSelf();
  auto apply = [weak, phase] {
    auto v = weak.lock();
    if (!v) return;
    const double scale = phase == PressPhase::down ? kPressedScale : 1;
    v->setTransform(ui::AffineTransform::scale(scale, scale));
    v->setAlpha(phase == PressPhase::down ? kPressedAlpha : 1);
  };
  ui::Window* window = view.window();
  if (!window) {
    apply();
    return;
  }
  auto animator = ui::ViewAnimator::make(window->timeline(), view);
  animator->animate(pressAnimationParameters(), apply);
}

}  // namespace zorb::appui
