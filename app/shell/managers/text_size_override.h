// textSizeOverride: the user's text-size choice as the text-size modifier
// reads it: the stored "overrideDynamicTypeSize" setting and the user
// manager's `setOverrideDynamicTypeSize` subject, on which the settings page
// sends each choice. The screens that apply the choice are handed this.
//
// Main loop only. The user manager is held weakly: once it is gone nothing
// is stored, and the subject must outlive the nodes that follow it (the user
// manager lives as long as the app).
//
//   Node panel = appui::ZorbDynamicTypeSizeModifier(content, textSizeOverride(users));
#pragma once

#include <memory>

#include "app/ui/zorb_dynamic_type_size_modifier.h"

namespace zorb::chat {
class UserManager;
}  // namespace zorb::chat

namespace zorb::shell {

// Empty (the system's text size) without a user manager.
appui::TextSizeOverride textSizeOverride(const std::shared_ptr<chat::UserManager>& users);

}  // namespace zorb::shell
