// ScaleButtonStyle: a button style that shrinks its label to 95 % about the
// centre and dims it to 80 % opacity while the button is pressed, easing in
// and out over 0.1 s.
//
// Declarative; built on the main loop.
//
//   Node choice = Button(Text("Yes"), answer).buttonStyle(ScaleButtonStyle());
#pragma once

#include <functional>

#include "platform/ui/declarative/node.h"

namespace zorb::appui {

std::function<ui::Node(const ui::ButtonStyleConfiguration&)> ScaleButtonStyle();

}  // namespace zorb::appui
