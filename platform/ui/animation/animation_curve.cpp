#include "platform/ui/animation/animation_curve.h"

namespace zorb::ui {

// A Bézier fit of the system keyboard's motion.
Timing keyboardTiming() { return Timing::cubicBezier(0.38, 0.7, 0.125, 1); }

Timing timingForAnimationCurve(int rawValue) {
  switch (rawValue) {
    case 0:
      return Timing::easeInOut();
    case 1:
      return Timing::easeIn();
    case 2:
      return Timing::easeOut();
    case 3:
      return Timing::linear();
    default:
      return keyboardTiming();
  }
}

}  // namespace zorb::ui
