/*
 * Builds the page around one switch whose binding reads and writes the user manager directly, so
 * the page holds no copy of the setting.
 */
#include "app/shell/settings/advanced_view.h"

#include "app/shell/settings/settings_page.h"
#include "app/shell/settings/settings_row_views.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;

}  // namespace

ui::Node AdvancedView(std::shared_ptr<chat::UserManager> userManager) {
  ui::Node form = Component([userManager](ui::BuildContext& ctx) {
    auto revision = ctx.state<int>(0);
    ui::Binding<bool> debug([userManager] { return userManager->get(chat::keys::showNavigationSupplementaryDebugButton); },
                            [userManager, revision](bool on) {
                              userManager->set(chat::keys::showNavigationSupplementaryDebugButton, on);
                              // The setting is not component state, so writing it does not by
                              // itself rebuild the component. Raising this counter, whose value is
                              // never displayed, does, and the switch then reads the new value.
                              revision.set(revision.get() + 1);
                            });
    return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0},
                             {SettingsHeaderView("Debug"), SettingsToggleView("ladybug", "Debug Mode", debug)})
                          .padding(ui::EdgeInsets{0, 20, 24, 20}));
  });
  return settingsPage("Advanced", form);
}

}  // namespace zorb::shell::settings
