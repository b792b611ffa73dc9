// The timing curve of a platform animation-curve raw value, as keyboard
// notifications carry it (`KeyboardNotification::animationCurve`), so views
// that move with the keyboard move the way it does.
//
// Values; any thread.
//
//   animator->animate({.duration = n.animationDuration, .timing = timingForAnimationCurve(n.animationCurve)}, move);
#pragma once

#include "platform/ui/animation/timing.h"

namespace zorb::ui {

// 0 ease-in-out, 1 ease-in, 2 ease-out, 3 linear; any other value (the
// keyboard's own curve, 7) is `keyboardTiming()`.
Timing timingForAnimationCurve(int rawValue);

// The keyboard's own curve: quick at first, settling gently.
Timing keyboardTiming();

}  // namespace zorb::ui
