/*
 * Composes blur, overlay and mask nodes, and turns an icon name into a template image through
 * whichever catalogue lookup its kind selects.
 */
#include "app/ui/blur_and_overlay.h"

#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

ui::Node BlurModifier(ui::Node content, double radius) { return content.blur(radius); }

ui::Node OverlayInLightCutHoleInDark(ui::Node content, ui::Node overlay) {
  return Component([content, overlay](ui::BuildContext& ctx) {
    if (!ctx.traits().isDark()) return content.overlay(overlay);
    // The rectangle makes the mask opaque over the content; destinationOut then erases it where
    // `overlay` is opaque, and the content vanishes there.
    return content.mask(Rectangle().overlay(overlay.blendMode(ui::BlendMode::destinationOut)));
  });
}

ui::Image IconName::image(const ImageCatalogue& catalogue) const {
  // Either lookup may be unset, which counts as a name not found.
  const auto& lookup = kind == Kind::system ? catalogue.symbol : catalogue.asset;
  std::optional<ui::Image> found = lookup ? lookup(name) : std::nullopt;
  if (!found) return ui::Image();
  return found->withRenderingMode(ui::ImageRenderingMode::alwaysTemplate);
}

ui::Node IconName::iconImage(const ImageCatalogue& catalogue) const { return ImageNode(image(catalogue)); }

}  // namespace zorb::appui
