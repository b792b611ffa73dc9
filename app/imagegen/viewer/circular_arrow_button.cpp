/*
 * Keeps the button's colours in step with its enabled state and its corners in step with its size,
 * setting the colours in one method that both construction and setEnabled run.
 */
#include "app/imagegen/viewer/circular_arrow_button.h"

#include <algorithm>

namespace zorb::imagegen {

CircularArrowButton::CircularArrowButton(const ui::Rect& frame) : Button(frame) { setUp(); }

// Called from the constructor, where a virtual call does not reach a subclass's override.
void CircularArrowButton::setUp() {
  setImage(ui::Image::systemNamed("arrow.up", 14));
  setClipsToBounds(true);
  updateAppearance();
}

void CircularArrowButton::setEnabled(bool enabled) {
  Button::setEnabled(enabled);
  updateAppearance();
}

void CircularArrowButton::updateAppearance() {
  const ui::Color label = ui::Color::system(ui::SystemColor::label);
  if (isEnabled()) {
    setBackgroundColor(label);
    setTintColor(ui::Color::system(ui::SystemColor::systemBackground));
  } else {
    setBackgroundColor(label.withAlphaComponent(0.05));
    setTintColor(label);
  }
}

void CircularArrowButton::layoutSubviews() {
  Button::layoutSubviews();
  // Half the shorter side: 34 by 34 gives 17, a full circle. Worked out on each layout because the
  // size can change.
  layer().cornerRadius = std::min(bounds().width(), bounds().height()) * 0.5;
}

}  // namespace zorb::imagegen
