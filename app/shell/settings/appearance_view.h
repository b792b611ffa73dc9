// AppearanceView: the settings page for the theme (three tiles: System,
// Day, Night) and the text size (a seven-step slider, and "Reset to
// Default" while a size is chosen). A tile stores its theme and sends it on
// the user manager's theme subject, which the window follows; the slider
// stores the chosen size and sends it on the text-size subject.
//
// Declarative node; built and run on the main loop.
//
//   Node page = AppearanceView(userManager);
#pragma once

#include <memory>

#include "app/chat/user/user_manager.h"
#include "app/models/zorb_dynamic_type_size.h"
#include "platform/ui/core/content_size_category.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

ui::Node AppearanceView(std::shared_ptr<chat::UserManager> userManager);

// The slider's position: the chosen size, else the system's size (an
// accessibility size, or any other beyond the seven, reads as medium).
int textSizeSliderIndex(std::optional<models::ZorbDynamicTypeSize> chosen, ui::ContentSizeCategory system);

}  // namespace zorb::shell::settings
