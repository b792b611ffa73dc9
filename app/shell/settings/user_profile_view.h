// UserProfileView: the settings header: the user's round picture with a
// pencil badge, the full name, and the Vane handle (a link to the Vane
// profile) or else the e-mail address. With an action (the settings list)
// a tap on the picture runs it; without one (the edit-profile page, picture
// only) the tap opens the photo picker, and a picked photo is redrawn 400
// wide, encoded as PNG and uploaded as the new picture. A photo that cannot
// be read, or one over the pixel limits, gets an error alert and nothing is
// sent.
//
// Declarative node; built and run on the main loop; the upload runs as a
// task on `loop`.
//
//   Node header = UserProfileView(services, profile, false, [push] { push(SettingsDestination::userEdit); });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/user/user_manager.h"
#include "app/models/user_profile.h"
#include "platform/foundation/json_fwd.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

struct UserProfileServices {
  runtime::MainLoop* loop = nullptr;
  std::shared_ptr<chat::UserManager> userManager;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // Shows the photo picker; `picked` gets the chosen photo's bytes, or none
  // when the picker closed without one.
  std::function<void(std::function<void(std::optional<std::string> photo)> picked)> pickPhoto;
  std::function<void(const std::string& url)> openURL;
  // One analytics event, sent to every destination.
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  std::function<void(const std::string& line)> logError;
  std::function<void(const std::string& message)> presentError;
  // The Vane web origin of profile links.
  std::string vaneOrigin = "https://vane.example";
};

ui::Node UserProfileView(std::shared_ptr<const UserProfileServices> services, models::UserProfile profile,
                         bool showOnlyAvatar, std::function<void()> action = {});

}  // namespace zorb::shell::settings
