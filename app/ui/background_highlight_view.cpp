#include "app/ui/background_highlight_view.h"

#include "app/ui/color_palette.h"
#include "app/ui/custom_blur_effect_view.h"
#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/views/visual_effect_view.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

// A live 16-point blur of what lies behind, tinted with `tint` at `alpha`;
// made once.
ui::Node tintedBlur(ui::Color tint, double alpha, std::string id) {
  return CustomBlurEffectViewRepresentable(kBackgroundBlurRadius, tint, alpha).id(std::move(id));
}

}  // namespace

ui::Node BackgroundHighlightView(double lightAlpha, double darkAlpha) {
  return Component([lightAlpha, darkAlpha](ui::BuildContext& ctx) {
    // Distinct ids per branch: an appearance change rebuilds the blur view.
    return ctx.traits().isDark() ? tintedBlur(ui::Color::white(), darkAlpha, "dark")
                                 : tintedBlur(ui::Color::white(), lightAlpha, "light");
  });
}

ui::Node BackgroundContrastView(double, double darkAlpha) {
  return Component([darkAlpha](ui::BuildContext& ctx) {
    if (ctx.traits().isDark()) return tintedBlur(ColorPalette::backgroundUIColor(), darkAlpha, "dark");
    return Hosted([] {
             return std::make_shared<ui::VisualEffectView>(ui::VisualEffect{ui::BlurStyle::systemThickMaterial});
           })
        .id("light");
  });
}

}  // namespace zorb::appui
