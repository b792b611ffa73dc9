#include "app/ui/dynamic_colors.h"

namespace zorb::appui {

using ui::Color;

Color dynamicColor(std::uint32_t lightHex, std::uint32_t darkHex) {
  return Color::dynamic(Color::fromRGB24(lightHex, 1, ui::ColorSpace::displayP3),
                        Color::fromRGB24(darkHex, 1, ui::ColorSpace::displayP3));
}

Color dynamicColor(const Color& light, const Color& dark) { return Color::dynamic(light, dark); }

Color hexColor(const ui::TraitCollection& traits, std::uint32_t darkHex, std::uint32_t lightHex) {
  return Color::fromRGB24(traits.userInterfaceStyle == ui::UserInterfaceStyle::dark ? darkHex : lightHex);
}

}  // namespace zorb::appui
