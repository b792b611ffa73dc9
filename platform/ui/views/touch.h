// Touch: one finger on the screen during a simulated touch sequence, as
// delivered to views and gesture recognisers.
//
// Lives on the main loop. The window creates touches and keeps them for the
// length of the sequence; views and recognisers see them by reference.
//
//   Point p = touch.location(view);  // in view's bounds coordinates
#pragma once

#include "platform/ui/core/point.h"

namespace zorb::ui {

class View;
class Window;

enum class TouchPhase { began, moved, stationary, ended, cancelled };

// Where a touch comes from: a finger, or a mouse wheel's scroll, which the
// window plays as a finger dragging the content.
enum class TouchSource { finger, wheel };

struct Touch {
  int id = 0;
  TouchPhase phase = TouchPhase::began;
  Point locationInWindow;
  Point previousLocationInWindow;
  double timestamp = 0;
  int tapCount = 1;
  View* view = nullptr;      // the hit view where the touch began
  Window* window = nullptr;

  // The location in `view`'s bounds coordinates (the window's when null).
  Point location(const View* in) const;
  Point previousLocation(const View* in) const;
};

}  // namespace zorb::ui
