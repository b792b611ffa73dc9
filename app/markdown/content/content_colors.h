// The shared palette colours that reply component views use.
//
// Values built on first use; main loop.
#pragma once

#include "platform/ui/core/color.h"
#include "platform/ui/core/system_color.h"

namespace zorb::markdown::content_colors {

// The label colour at 50 % opacity in light appearance, 60 % in dark.
inline const ui::Color& secondaryText() {
  static const ui::Color color = ui::Color::dynamic(ui::Color::system(ui::SystemColor::label).withAlphaComponent(0.5),
                                                    ui::Color::white().withAlphaComponent(0.6));
  return color;
}

// Black at 50 % opacity in light appearance, white in dark.
inline const ui::Color& contrastFill() {
  static const ui::Color color = ui::Color::dynamic(ui::Color::black().withAlphaComponent(0.5), ui::Color::white());
  return color;
}

inline const ui::Color& label() {
  static const ui::Color color = ui::Color::system(ui::SystemColor::label);
  return color;
}

}  // namespace zorb::markdown::content_colors
