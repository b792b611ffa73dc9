// A review screen of the app program's gallery: a sample of a subsystem's
// views in fixed states, drawn from its content alone rather than reached
// in the assembled app, with why the assembled app cannot reach that state
// against the development backend. Each subsystem lists its own beside the
// views they draw.
//
//   std::vector<ReviewScreen> screens = {
//       {"symbols", symbolsScreen, "every symbol the app draws, as a catalogue"}};
#pragma once

#include <functional>
#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct ReviewScreen {
  std::string name;  // as the program's --screen takes it
  std::function<ui::Node()> content;
  // Why the assembled app cannot reach the state, on one line.
  std::string reason;
};

}  // namespace zorb::appui
