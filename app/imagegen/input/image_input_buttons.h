// Shared pieces of the image tab's input controls: the round icon of the
// camera button and the camera popover's rows (an app icon on a contrast
// disc with a faint primary wash and the alternative border), and the
// pressed look every control of the bar uses.
//
// Declarative nodes; built on the main loop.
//
//   Node icon = CircleIconButtonLabel("zorb-make-image", 48);
#pragma once

#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

// The app's primary colour: black in light appearance, white in dark.
ui::Color primaryColor();

// `asset` (an app icon, drawn at 17 points) centred on a disc of side
// `inputButtonLength` - 8, with a 4-point margin belonging to the label.
ui::Node CircleIconButtonLabel(const std::string& asset, double inputButtonLength);
// The same disc without its margin, for a button that takes touches only
// where it draws (its owner adds the margin outside the button).
ui::Node CircleIconDisc(const std::string& asset, double side);

}  // namespace zorb::imagegen
