// Colours that differ between light and dark appearance, made from hex
// values or from two colours, and the fixed colour of a pair of hex values
// for one trait collection.
//
// Pure functions; any thread. The dynamic colours resolve wherever views
// resolve colours: the dark value for the dark style, the light value for
// light and unspecified.
//
//   ui::Color border = dynamicColor(0xE5E5E5, 0x2A2A2A);
//   ui::Color now = hexColor(view.traitCollection(), 0x202020, 0xFAFAFA);
#pragma once

#include <cstdint>

#include "platform/ui/core/color.h"
#include "platform/ui/core/trait_collection.h"

namespace zorb::appui {

// The low 24 bits of each as 0xRRGGBB in Display P3, opaque; higher bits
// are ignored.
ui::Color dynamicColor(std::uint32_t lightHex, std::uint32_t darkHex);

// `dark` for the dark style, `light` otherwise.
ui::Color dynamicColor(const ui::Color& light, const ui::Color& dark);

// The fixed sRGB colour of `darkHex` when `traits` are dark, of `lightHex`
// otherwise (note the order: dark first).
ui::Color hexColor(const ui::TraitCollection& traits, std::uint32_t darkHex, std::uint32_t lightHex);

}  // namespace zorb::appui
