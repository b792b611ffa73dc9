/*
 * Builds a press-sensitive capsule around one tinted icon. A component reads the icon-visibility
 * value from the environment as it builds and hands it, with the caller's icon, fill and tint, to
 * a closure that draws the pressed and unpressed states.
 */
#include "app/voice/screen/voice_button.h"

#include "app/ui/background_highlight_view.h"
#include "app/ui/button_view.h"
#include "app/ui/stroke_border.h"
#include "platform/ui/core/system_color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::voice {

using namespace ui::nodes;

const ui::EnvironmentKey<bool>& voiceControlsButtonIconsShown() {
  // One static key, made on first use, so those who set the value and those who read it share the
  // same key object.
  static const ui::EnvironmentKey<bool> key{"voiceControlsButtonIconsShown", true};
  return key;
}

ui::Node VoiceButton(appui::IconName icon, std::function<void()> action, ui::Node background,
                     std::optional<ui::Color> iconColor) {
  return Component([icon, action, background, iconColor](ui::BuildContext& ctx) {
    const bool iconsShown = ctx.environment(voiceControlsButtonIconsShown());
    const ui::ShapeSpec capsule{ui::ShapeKind::capsule, 0, true};
    ui::Image image = icon.kind == appui::IconName::Kind::system ? ui::Image::systemNamed(icon.name)
                                                                  : ui::Image::named(icon.name, ui::Size{24, 24});
    return appui::ButtonView(
        [action] {
          if (action) action();
        },
        [image, iconsShown, background, capsule, iconColor](bool pressed) {
          // The first opacity comes before the background and hides the icon alone, while the last
          // one, after the outline, dims the whole button. Pressed, a 48-point button draws 43.2
          // points wide.
          return ImageNode(image.withRenderingMode(ui::ImageRenderingMode::alwaysTemplate))
              .foregroundColor(iconColor.value_or(ui::Color::system(ui::SystemColor::label)))
              .opacity(iconsShown ? 1 : 0)
              .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300)
              .background(ZStack({appui::BackgroundHighlightView(0.5, 0.1), background}).clipShape(capsule))
              .overlay(appui::StrokeBorder::standard(capsule))
              .scaleEffect(pressed ? 0.9 : 1)
              .opacity(pressed ? 0.9 : 1);
        },
        {.downDuration = 0.1, .upDuration = 0.5});
  });
}

}  // namespace zorb::voice
