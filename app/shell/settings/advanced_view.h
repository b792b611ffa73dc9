// AdvancedView: the settings page with the one "Debug Mode" switch, which
// writes the stored showNavigationSupplementaryDebugButton setting.
//
// Declarative node; built and run on the main loop.
//
//   Node page = AdvancedView(userManager);
#pragma once

#include <memory>

#include "app/chat/user/user_manager.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

ui::Node AdvancedView(std::shared_ptr<chat::UserManager> userManager);

}  // namespace zorb::shell::settings
