// settingsPage: the chrome every page behind the settings list shares: an
// inline title bar with a back arrow that runs the environment's dismiss
// action, the sheet's background showing through, and the fade-in: the
// content is transparent for 0.25 s after the page appears, then fades in
// over 0.5 s; it turns transparent again the moment the page disappears.
//
// Declarative node; built and run on the main loop.
//
//   Node page = settingsPage("Advanced", form);
#pragma once

#include <string>

#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

ui::Node settingsPage(const std::string& title, ui::Node content);

// A title bar: the title centred in 44 points.
ui::Node settingsTitleBar(const std::string& title);

}  // namespace zorb::shell::settings
