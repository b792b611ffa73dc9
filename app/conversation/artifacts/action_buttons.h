// Square icon buttons with a loading state: ActionView (a press-animated
// button around any label, which a spinner replaces while loading; a tap
// while loading still runs the action), ActionIconView (the same with a
// system symbol as its label) and ActionIcon (the bare symbol in its
// square, for controls of other kinds). Sizes given to the icon forms grow
// with the user's text size. Symbol changes swap without animation.
//
// Nodes; main loop.
//
//   Node copy = ActionIconView(copied, copied ? "checkmark" : "square.on.square", copyText, 30);
#pragma once

#include <functional>
#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::conversation::artifacts {

ui::Node ActionView(bool isLoading, double size, std::function<void()> action, ui::Node label);
ui::Node ActionIconView(bool isLoading, std::string image, std::function<void()> action, double size);
ui::Node ActionIcon(std::string image, double size);

}  // namespace zorb::conversation::artifacts
