#include "app/shell/settings/settings_gallery.h"

#include <memory>
#include <string>
#include <vector>

#include "app/chat/user/chat_settings.h"
#include "app/chat/user/kids_mode_settings.h"
#include "app/ui/customize_zorb_text_view.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::shell::settings {

ui::Node instructionsEditorGalleryScreen() {
  using namespace ui::nodes;
  auto editor = [](std::string text, std::size_t limit) {
    auto held = std::make_shared<std::string>(std::move(text));
    ui::Binding<std::string> binding([held] { return *held; }, [held](std::string t) { *held = std::move(t); });
    return appui::CustomizeZorbTextView({.text = binding, .maxCharacterLimit = limit, .placeholder = "Describe how the voice should sound"})
        .frame(std::nullopt, 200);
  };
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 24},
                {editor("", 1500), editor("Warm, slow and a little dry; never rushes a punchline.", 54), Spacer()})
      .padding(16)
      .background(ColorNode(ui::Color::system(ui::SystemColor::systemGroupedBackground)).ignoresSafeArea());
}

std::vector<ui::SampleScreen> settingsSampleScreens() {
  return {
      {"settings-instructions-editor", shell::settings::instructionsEditorGalleryScreen,
       "the instructions editor empty and full at once"},
  };
}

}  // namespace zorb::shell::settings
