#include "app/shell/settings/sounds_and_haptics_view.h"

#include "app/chat/user/appearance_settings.h"
#include "app/shell/settings/settings_page.h"
#include "app/shell/settings/settings_row_views.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;

}  // namespace

ui::Node SoundsAndHapticsView(std::shared_ptr<chat::UserManager> userManager) {
  ui::Node form = Component([userManager](ui::BuildContext& ctx) {
    auto revision = ctx.state<int>(0);
    auto row = [userManager, revision](const char* icon, const char* label, const chat::keys::BoolSetting& setting) {
      ui::Binding<bool> on([userManager, &setting] { return userManager->get(setting); },
                           [userManager, revision, &setting](bool v) {
                             userManager->set(setting, v);
                             revision.set(revision.get() + 1);
                           });
      return settingsListRow(SettingsToggleView(icon, label, on));
    };
    namespace keys = chat::keys;
    return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0},
                             {row("sidebar.left", "When opening sidebar", keys::hapticFeedbackSwipe),
                              row("rectangle.roundedtop", "When pressing buttons", keys::hapticFeedbackGeneral),
                              row("checkmark.bubble", "When Zorb is responding",
                                  keys::hapticFeedbackMessageStartAndCompletion)})
                          .padding(ui::EdgeInsets{8, 16, 24, 16}));
  });
  return settingsPage("Haptics", form);
}

}  // namespace zorb::shell::settings
