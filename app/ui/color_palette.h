// ColorPalette: the app's named colours, used by views instead of literal
// values. Most are dynamic: the dark user-interface style selects the dark
// value, light and unspecified the light one. Colours named "...UIColor" are
// the ones views drawn in the retained view layer use (plain RGB hex values);
// the others are for declarative views (hex values read as Display P3).
//
// Each colour is built once, on first use, and shared; any thread may read
// them after that (the first use is a thread-safe static initialisation).
//
//   Node label = Text("Send").foregroundColor(ColorPalette::contrastForeground());
//   ColorPalette::linkBlue().resolved(darkTraits);  // 0x00B0FF
#pragma once

#include <cstdint>

#include "platform/ui/core/color.h"

namespace zorb::appui {

class ColorPalette {
 public:
  ColorPalette() = delete;

  // Colours of the retained view layer.
  static const ui::Color& backgroundUIColor();
  static const ui::Color& pureBackgroundUIColor();
  static const ui::Color& paperBackgroundUIColor();
  static const ui::Color& halfLabelUIColor();
  static const ui::Color& mutedTextUIColor();
  static const ui::Color& inkUIColor();

  // Colours of declarative views.
  static const ui::Color& ink();
  static const ui::Color& contrastFill();
  static const ui::Color& contrastForeground();
  static const ui::Color& contrastText();
  static const ui::Color& linkBlue();
  static const ui::Color& accentBlue();
  static const ui::Color& amber();
  static const ui::Color& orangeOnLight();
  static const ui::Color& redOnDark();
  static const ui::Color& accentOrange();
  static const ui::Color& signalOrange();
  static const ui::Color& nearBlack();
  static const ui::Color& veil();
  static const ui::Color& chipBackground();
  static const ui::Color& inputBackground();
  static const ui::Color& gradientBlue();
  static const ui::Color& paleGray();
  static const ui::Color& slateText();
  static const ui::Color& paperWhite();
  static const ui::Color& coolGray();
  static const ui::Color& tileBackground();
  static const ui::Color& badgeBlue();

  // A declarative pair: two 0xRRGGBB values as Display P3, full opacity.
  static ui::Color hexPair(std::uint32_t light, std::uint32_t dark);
  // A retained-view pair: two 0xRRGGBB values as RGB, full opacity.
  static ui::Color hexPairRGB(std::uint32_t light, std::uint32_t dark);
};

}  // namespace zorb::appui
