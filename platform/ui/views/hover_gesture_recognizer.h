// HoverGestureRecognizer: follows a pointer (a trackpad or mouse on a
// tablet) over its view: began when the pointer enters the view, changed as
// it moves inside, ended when it leaves. Pointers move through the window
// (`Window::pointerMove` and `Window::pointerExit`), not as touches, so a
// hover never competes with the touch gestures of the same view.
//
// Lives on the main loop. Owned by its view, like every recogniser.
//
//   auto hover = std::make_shared<HoverGestureRecognizer>();
//   hover->addAction([](GestureRecognizer& g) { highlight(g.state() != GestureState::ended); });
//   view->addGestureRecognizer(hover);
//   window->pointerMove({20, 20});
#pragma once

#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::ui {

class HoverGestureRecognizer : public GestureRecognizer {
 public:
  HoverGestureRecognizer() {
    cancelsTouchesInView = false;
    shouldRecognizeSimultaneously = [](GestureRecognizer&) { return true; };
  }
  const char* className() const override { return "HoverGestureRecognizer"; }

  bool isHovering() const { return hovering_; }
  // Where the pointer is, in the window's coordinates.
  Point pointerLocationInWindow() const { return location_; }

  // Pointer delivery from the window.
  void pointerMoved(Point locationInWindow);
  void pointerExited();

 private:
  bool hovering_ = false;
  Point location_;
};

}  // namespace zorb::ui
