// CompanionsView: the "Companions" settings page: the app-wide companions
// switch and, while companions are on and the notifications gate is open,
// the companion notifications switch. Both only store the preference and
// record an event; no permission is asked and no server called.
//
// Changing the companions switch also sets the 18+ companion flag, to the
// NSFW setting where the settings list offers the NSFW switch (a known age
// of at least 18, kids mode off) and to false everywhere else, and passes
// the switch on to the main screen's companion flag while voice allows
// companions.
//
// Declarative node; built and run on the main loop.
//
//   Node page = CompanionsView(services);
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/chat/user/user_manager.h"
#include "platform/featureflags/feature_flag_fwd.h"
#include "platform/foundation/json_fwd.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

struct CompanionsServices {
  std::shared_ptr<chat::UserManager> userManager;
  const featureflags::FeatureFlagClient* flags = nullptr;
  // One analytics event with its properties, sent to every destination.
  std::function<void(const std::string& name, const foundation::Json& properties)> event;
  // The voice manager's companion flag, and the main screen's, which the
  // switch sets; unset while there is no main screen.
  std::function<bool()> voiceAvatarsEnabled;
  std::function<void(bool)> setMainEnableAvatars;
};

// The companions switch's effect, without the page.
void setCompanionsEnabled(const CompanionsServices& services, bool on);

ui::Node CompanionsView(std::shared_ptr<const CompanionsServices> services);

}  // namespace zorb::shell::settings
