// A screen drawn from fixed content rather than reached in a running app:
// a review sample of views in states the app does not reach on its own
// against a development backend (every variant of a control at once, a
// moment that passes as it shows), with the reason it is drawn this way.
// The folders that own views export their samples as lists of these; a
// render review draws each by name.
//
// Plain data; `content` is called on the UI thread, once per picture.
//
//   ui::SampleScreen sample{"controls", appui::controlsScreen,
//                           "every shared control in each of its variants on one page"};
//   app.setRoot(sample.content());
#pragma once

#include <functional>
#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::ui {

struct SampleScreen {
  // The screen's name, unique among the samples ("controls").
  std::string name;
  std::function<Node()> content;
  // Why no running app draws this state; one line.
  std::string reason;
};

}  // namespace zorb::ui
