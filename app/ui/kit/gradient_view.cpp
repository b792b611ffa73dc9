/*
 * Every change of axis, colour or appearance goes through updateGradient, which rebuilds the stops
 * and end points from the two stored values.
 */
#include "app/ui/kit/gradient_view.h"

namespace zorb::appui {

// A virtual call in a constructor runs this class's version, so a subclass's updateGradient first
// runs at a later change.
GradientView::GradientView(ui::Color color, Axis axis) : axis_(axis), color_(color) { updateGradient(); }

void GradientView::setAxis(Axis axis) {
  axis_ = axis;
  updateGradient();
}

void GradientView::setColor(ui::Color color) {
  color_ = color;
  updateGradient();
}

void GradientView::updateGradient() {
  stops = {{0, color_.withAlphaComponent(0)}, {0.5, color_.withAlphaComponent(0.75)}, {1, color_.withAlphaComponent(0)}};
  if (axis_ == Axis::horizontal) {
    startPoint = {0, 0.5};
    endPoint = {1, 0.5};
  } else {
    startPoint = {0.5, 0};
    endPoint = {0.5, 1};
  }
}

void GradientView::traitCollectionDidChange(const ui::TraitCollection& previous) {
  ui::GradientView::traitCollectionDidChange(previous);
  updateGradient();
}

}  // namespace zorb::appui
