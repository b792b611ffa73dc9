// The main view model's remote configuration: on every fresh set of
// feature values, the what's-new check, the remote values, the companion
// resources' check and the companions switch.
#include "app/chat/user/chat_settings.h"
#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/main/main_view_model.h"
#include "app/voice/session/voice_manager.h"
#include "platform/featureflags/dynamic_config.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/json_text.h"

namespace zorb::shell {

void MainViewModel::checkWhatsNew() {
  const auto& deps = context_.deps();
  auto users = deps.userManager;
  // The first sheet for this version not yet dismissed, from the second
  // app open on.
  std::vector<session::screens::WhatsNewSheet> sheets;
  if (deps.flags) {
    auto value = foundation::orderedJson(deps.flags->getDynamicConfig(session::screens::kWhatsNewConfigName).value);
    auto decoded = session::screens::WhatsNewConfig::decodeSheets(value, [](int, std::string_view) {});
    if (decoded) sheets = std::move(*decoded);
  }
  if (sheets.empty()) context_.log("FALLING BACK to default whats new", telemetry::LogLevel::warning);
  if (users && !sheets.empty()) {
    const auto dismissed = users->get(chat::keys::dismissedWhatsNewSheetIDs);
    const auto opens = users->get(chat::keys::appOpenCount);
    const auto version = deps.appVersion ? std::optional<std::string_view>(*deps.appVersion) : std::nullopt;
    if (auto sheet = session::screens::chooseWhatsNewSheet(sheets, version, dismissed, opens)) {
      presentation_.showWhatsNew().send(*sheet);
    }
  }
}

void MainViewModel::applyRemoteConfiguration() {
  context_.loop().assertCurrent();
  checkWhatsNew();
  remoteValues_.apply();
  companionSessions_.loadInitialResources();
  const auto& users = context_.deps().userManager;
  auto* voice = voiceMode_.voiceManagerIfMade();
  const bool voiceOffers = voice ? voice->status().enableAvatars().value() : context_.gate("ios_avatars_enabled");
  companionsSwitch_.setEnableAvatars(voiceOffers && users && users->get(chat::keys::enableCharacters));
}

}  // namespace zorb::shell
