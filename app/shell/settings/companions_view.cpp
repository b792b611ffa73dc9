/*
 * Builds the companions page and applies the effects of its main switch. The page keeps no copy of
 * a setting: its bindings read the user manager, and their setters store the value, then bump a
 * revision counter so that the component is built again. setCompanionsEnabled() works without the
 * page and leaves the redraw to its caller.
 */
#include "app/shell/settings/companions_view.h"

#include <nlohmann/json.hpp>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/settings/settings_page.h"
#include "app/shell/settings/settings_row_views.h"
#include "platform/featureflags/feature_flag_client.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;

void recordCompanionsEvent(const CompanionsServices& s, const std::string& name, bool enabled) {
  if (s.event) s.event(name, {{"enabled", enabled}});
}

}  // namespace

void setCompanionsEnabled(const CompanionsServices& s, bool on) {
  chat::UserManager& users = *s.userManager;
  // Stored before anything else, because the value passed to the main screen below is read back
  // from this setting.
  users.set(chat::keys::enableCharacters, on);
  // The 18+ companion follows the NSFW setting only where that setting is
  // offered; an unknown or young age, or kids mode, keeps it off.
  const auto year = users.knownBirthYear();
  const bool adult = year && users.birthYearMeetsMinimumAge(18, *year);
  const bool nsfwOffered = adult && !users.get(chat::keys::enableKidsMode);
  // Written whichever way the switch goes, so an old true is cleared once the conditions fail.
  // With an adult's birth year, the NSFW setting on and kids mode on, nsfwOffered is false and
  // false is stored.
  users.set(chat::keys::enableBadPelko, nsfwOffered && users.get(chat::keys::enableNSFWVoice));
  if (s.setMainEnableAvatars) {
    // A missing voice callback counts as a refusal: the main screen then gets false even when the
    // stored switch is on.
    const bool voiceAllows = s.voiceAvatarsEnabled && s.voiceAvatarsEnabled();
    s.setMainEnableAvatars(voiceAllows ? users.get(chat::keys::enableCharacters) : false);
  }
  recordCompanionsEvent(s, "avatars_enabled", on);
}

ui::Node CompanionsView(std::shared_ptr<const CompanionsServices> services) {
  ui::Node form = Component([services](ui::BuildContext& ctx) -> ui::Node {
    auto revision = ctx.state<int>(0);
    auto redraw = [revision] { revision.set(revision.get() + 1); };
    const CompanionsServices& s = *services;
    // The bindings outlive this build, so they capture the shared pointer and not the local
    // reference s.
    std::vector<ui::Node> rows = {SettingsToggleView(
        "person.and.background.dotted", "Enable Companions",
        ui::Binding<bool>([services] { return services->userManager->get(chat::keys::enableCharacters); },
                          [services, redraw](bool on) {
                            setCompanionsEnabled(*services, on);
                            redraw();
                          }))};
    // Null flags hide the row just as a closed gate does. Hiding it leaves the stored notification
    // preference alone, so it returns unchanged when companions are switched back on.
    if (s.userManager->get(chat::keys::enableCharacters) && s.flags &&
        s.flags->checkGate("ios_companion_notifications_enabled")) {
      rows.push_back(SettingsToggleView(
          "bell.badge", "Enable Notifications",
          ui::Binding<bool>([services] { return services->userManager->get(chat::keys::companionsNotifcationsEnabled); },
                            [services, redraw](bool on) {
                              services->userManager->set(chat::keys::companionsNotifcationsEnabled, on);
                              recordCompanionsEvent(*services, "notifications_companions_enabled", on);
                              redraw();
                            })));
    }
    std::vector<ui::Node> padded;
    for (auto& r : rows) padded.push_back(settingsListRow(r));
    return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(padded))
                          .background(ui::Color::system(ui::SystemColor::secondarySystemGroupedBackground))
                          .cornerRadius(10)
                          .padding(ui::EdgeInsets{16, 16, 24, 16}));
  });
  return settingsPage("Companions", form);
}

}  // namespace zorb::shell::settings
