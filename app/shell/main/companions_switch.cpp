/*
 * Keeps the companions flag in memory, seeded from the user's setting; later changes are published
 * but not written back to that setting.
 */
#include "app/shell/main/companions_switch.h"

#include "app/chat/user/companion_settings.h"

namespace zorb::shell {

CompanionsSwitch::CompanionsSwitch(const MainContext& context) : context_(context) {
  const auto& users = context_.deps().userManager;
  // Without a user manager the flag starts false.
  enableAvatars_.send(users && users->get(chat::keys::enableCharacters));
}

void CompanionsSwitch::setEnableAvatars(bool enabled) {
  context_.loop().assertCurrent();
  if (enabled == enableAvatars_.value()) return;
  enableAvatars_.send(enabled);
  // Asked only after the send, so a reload reading the flag finds the new value.
  if (context_.deps().requestReload) context_.deps().requestReload();
}

}  // namespace zorb::shell
