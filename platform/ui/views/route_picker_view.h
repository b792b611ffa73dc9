// RoutePickerView: the stand-in for the system's audio-route picker button
// (speaker, headphones, car). A tap asks the system to show its route menu;
// headless, the window's recorder counts the request.
//
// Lives on the main loop.
//
//   auto picker = std::make_shared<RoutePickerView>();
//   app.tap(*picker);  // window->system().routePickerPresentations == 1
#pragma once

#include "platform/ui/views/control.h"
#include "platform/ui/views/window.h"

namespace zorb::ui {

class RoutePickerView : public Control {
 public:
  RoutePickerView() {
    addAction(ControlEvent::touchUpInside, [](Control& c) {
      if (Window* w = c.window()) ++w->system().routePickerPresentations;
    });
    setAccessibilityLabel("AirPlay");
  }
  std::string className() const override { return "RoutePickerView"; }
  Size intrinsicContentSize() const override { return {44, 44}; }
};

}  // namespace zorb::ui
