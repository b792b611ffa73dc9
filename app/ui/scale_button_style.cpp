/*
 * Turns the button's pressed flag into a scale and an opacity on the label, and ties one ease to
 * that flag so both change together.
 */
#include "app/ui/scale_button_style.h"

namespace zorb::appui {

std::function<ui::Node(const ui::ButtonStyleConfiguration&)> ScaleButtonStyle() {
  return [](const ui::ButtonStyleConfiguration& configuration) {
    const bool pressed = configuration.isPressed;
    return configuration.label.scaleEffect(pressed ? 0.95 : 1)
        .opacity(pressed ? 0.8 : 1)
        .animation(ui::Animation::easeInOut(0.1), pressed);
  };
}

}  // namespace zorb::appui
