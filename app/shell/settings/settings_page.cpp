#include "app/shell/settings/settings_page.h"

#include "app/ui/view_utilities.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/window.h"

namespace zorb::shell::settings {

namespace {

using namespace ui::nodes;

}  // namespace

ui::Node settingsTitleBar(const std::string& title) {
  return Text(title)
      .font(ui::Font::preferred(ui::TextStyle::headline))
      .foregroundColor(ui::Color::system(ui::SystemColor::label))
      .maxWidth()
      .frame(std::nullopt, 44)
      .accessibilityIdentifier("settings.title");
}

ui::Node settingsPage(const std::string& title, ui::Node content) {
  ui::Node page = Component([content](ui::BuildContext& ctx) {
    auto hideContent = ctx.state<bool>(true);
    ui::Window* window = ctx.window();
    return content.opacity(hideContent.get() ? 0 : 1)
        .animation(ui::Animation::easeInOut(0.5), hideContent.get())
        .onAppear([hideContent, window] {
          // Not cancelled when the page goes: a later show is harmless.
          if (window) {
            window->timeline().post(0.25, [hideContent] { hideContent.set(false); });
          } else {
            hideContent.set(false);
          }
        })
        .onDisappear([hideContent] { hideContent.set(true); });
  });
  ui::Node screen = VStack({.spacing = 0}, {settingsTitleBar(title), page.maxWidth(1e300, ui::Alignment::top())});
  return appui::toolbarDismissButton(screen, appui::ToolbarPlacement::cancellationAction, false);
}

}  // namespace zorb::shell::settings
