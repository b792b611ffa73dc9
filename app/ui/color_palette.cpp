/*
 * Defines the palette as accessors that each build their colour on the first call and then return
 * the same object. Colours that differ by appearance carry both variants or a function of the
 * traits, so the shared object need not be rebuilt when the appearance changes. The helpers above
 * the list differ mainly in colour space.
 */
#include "app/ui/color_palette.h"

namespace zorb::appui {

using ui::Color;
using ui::ColorSpace;
using ui::SystemColor;

// Both numbers are read as opaque Display P3 components, so a saturated value looks stronger than
// the same number given to hexPairRGB.
Color ColorPalette::hexPair(std::uint32_t light, std::uint32_t dark) {
  return Color::dynamic(Color::fromRGB24(light, 1, ColorSpace::displayP3),
                        Color::fromRGB24(dark, 1, ColorSpace::displayP3));
}

// Uses fromRGB24's default opacity and colour space.
Color ColorPalette::hexPairRGB(std::uint32_t light, std::uint32_t dark) {
  return Color::dynamic(Color::fromRGB24(light), Color::fromRGB24(dark));
}

namespace {

// Components run from 0 to 1: 99.0 / 255 equals the byte 0x63, the green of 0xFF6308. The decimal
// point matters, since 99 / 255 in integers is 0.
Color p3(double r, double g, double b) { return Color(r, g, b, 1, ColorSpace::displayP3); }

Color label() { return Color::system(SystemColor::label); }

// Black at half opacity in light appearance, white in dark.
Color inkPair() { return Color::dynamic(Color(0, 0, 0, 0.5), Color::white()); }

}  // namespace

// The function-local static is initialised once, even with concurrent first calls, and the
// returned reference stays valid between calls. Since `expr` runs only once, it must not read the
// current appearance; a colour that varies has to be dynamic. Commas in `expr` must sit inside
// parentheses, or the preprocessor splits the argument.
#define ZORB_PALETTE_COLOR(name, expr) \
  const Color& ColorPalette::name() {  \
    static const Color c = (expr);     \
    return c;                          \
  }

ZORB_PALETTE_COLOR(backgroundUIColor, Color::system(SystemColor::systemBackground))
ZORB_PALETTE_COLOR(pureBackgroundUIColor, hexPairRGB(0xFFFFFF, 0x000000))
ZORB_PALETTE_COLOR(paperBackgroundUIColor, hexPairRGB(0xF8F7F5, 0x0A0A0A))
ZORB_PALETTE_COLOR(halfLabelUIColor, label().withAlphaComponent(0.5))
ZORB_PALETTE_COLOR(mutedTextUIColor,
                   Color::dynamic([](const ui::TraitCollection& t) {
                     // The label colour is resolved for the given traits first, then its alpha is
                     // replaced: 0.6 in dark appearance, 0.5 in light. A single
                     // withAlphaComponent, as in halfLabelUIColor, could not vary the alpha.
                     return label().resolved(t).withAlphaComponent(t.isDark() ? 0.6 : 0.5);
                   }))
ZORB_PALETTE_COLOR(inkUIColor, inkPair())

ZORB_PALETTE_COLOR(ink, inkPair())
ZORB_PALETTE_COLOR(contrastFill, hexPair(0x0A0A0A, 0xFFFFFF))
ZORB_PALETTE_COLOR(contrastForeground, hexPair(0xFFFFFF, 0x0A0A0A))
// Built from contrastFill's retained-view form in light appearance.
ZORB_PALETTE_COLOR(contrastText, Color::dynamic(Color::fromRGB24(0x0A0A0A, 1, ColorSpace::displayP3), Color::white()))
ZORB_PALETTE_COLOR(linkBlue, hexPair(0x0069FF, 0x00B0FF))
ZORB_PALETTE_COLOR(accentBlue, hexPair(0x0069FF, 0xFFFFFF))
ZORB_PALETTE_COLOR(amber, hexPair(0xFFB000, 0xFFFFFF))
ZORB_PALETTE_COLOR(orangeOnLight, hexPair(0xFF6308, 0xFFFFFF))
ZORB_PALETTE_COLOR(redOnDark, hexPair(0xFFFFFF, 0xFF4400))
ZORB_PALETTE_COLOR(accentOrange, hexPair(0xFF6308, 0xFF6308))
ZORB_PALETTE_COLOR(signalOrange, p3(1.0, 99.0 / 255, 8.0 / 255))
ZORB_PALETTE_COLOR(nearBlack, p3(10.0 / 255, 10.0 / 255, 10.0 / 255))
ZORB_PALETTE_COLOR(veil, Color::dynamic(Color(1, 1, 1, 0.3), Color(0, 0, 0, 0.1)))
ZORB_PALETTE_COLOR(chipBackground, Color::dynamic(Color(245.0 / 255, 245.0 / 255, 245.0 / 255), Color(1, 1, 1, 0.09)))
ZORB_PALETTE_COLOR(inputBackground, hexPair(0xF0F0F0, 0x0D0D0D))
ZORB_PALETTE_COLOR(gradientBlue, hexPair(0x9CB8DD, 0x9CB8DD))
ZORB_PALETTE_COLOR(paleGray, hexPair(0xF1F2F6, 0xF1F2F6))
ZORB_PALETTE_COLOR(slateText, hexPair(0x3C4653, 0xD6DAE3))
ZORB_PALETTE_COLOR(paperWhite, hexPair(0xFBFBFB, 0xF8F7F5))
ZORB_PALETTE_COLOR(coolGray, hexPair(0x757C86, 0x757C86))
ZORB_PALETTE_COLOR(tileBackground, hexPair(0xFCFCFC, 0x242628))
ZORB_PALETTE_COLOR(badgeBlue, hexPair(0x0040FF, 0x0040FF))

#undef ZORB_PALETTE_COLOR

}  // namespace zorb::appui
