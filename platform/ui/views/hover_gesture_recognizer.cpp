/*
 * Turns pointer moves into began, then changed, and the exit into ended; the location is recorded
 * even while disabled, and an exit without a began does nothing.
 */
#include "platform/ui/views/hover_gesture_recognizer.h"

namespace zorb::ui {

void HoverGestureRecognizer::pointerMoved(Point locationInWindow) {
  location_ = locationInWindow;
  if (!isEnabled) return;
  if (!hovering_) {
    hovering_ = true;
    reset();
    setState(GestureState::began);
  } else {
    setState(GestureState::changed);
  }
}

void HoverGestureRecognizer::pointerExited() {
  if (!hovering_) return;
  hovering_ = false;
  setState(GestureState::ended);
  reset();
}

}  // namespace zorb::ui
