// SoundsAndHapticsView: the "Haptics" settings page: three switches for
// the haptics of the sidebar swipe, of button presses and of a reply's
// start and end, each writing its stored setting at once.
//
// Declarative node; built and run on the main loop.
//
//   Node page = SoundsAndHapticsView(userManager);
#pragma once

#include <memory>

#include "app/chat/user/user_manager.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

ui::Node SoundsAndHapticsView(std::shared_ptr<chat::UserManager> userManager);

}  // namespace zorb::shell::settings
