/*
 * Each touch override lets the base view handle the touch first, then starts the motion. End and
 * cancel share animateUp, which a subclass can override to change the release.
 */
#include "app/ui/kit/custom_button.h"

#include "app/ui/kit/press_animation.h"

namespace zorb::appui {

void CustomButton::touchesBegan(const std::vector<ui::Touch*>& touches) {
  View::touchesBegan(touches);
  pressAnimation(*this, PressPhase::down);
}

void CustomButton::touchesEnded(const std::vector<ui::Touch*>& touches) {
  View::touchesEnded(touches);
  animateUp();
}

void CustomButton::touchesCancelled(const std::vector<ui::Touch*>& touches) {
  View::touchesCancelled(touches);
  animateUp();
}

void CustomButton::animateUp() { pressAnimation(*this, PressPhase::up); }

}  // namespace zorb::appui
