/*
 * Resolves palette colours against light, dark and unspecified appearances and compares them with
 * literal values. Paired colours go through a table of accessor functions, while colours with
 * their own opacity rules or a single value are checked one by one. No window is needed, since
 * resolving takes just a trait collection.
 */
#include "app/ui/color_palette.h"

#include <gtest/gtest.h>

#include "platform/ui/core/trait_collection.h"

namespace zorb::appui {
namespace {

using ui::Color;
using ui::TraitCollection;
using ui::UserInterfaceStyle;

// The other traits keep their defaults, so appearance is the one thing that differs between
// resolved colours.
TraitCollection traitsOfStyle(UserInterfaceStyle s) {
  TraitCollection t;
  t.userInterfaceStyle = s;
  return t;
}

TEST(ColorPaletteTest, PairsResolveByAppearanceAndUnspecifiedIsLight) {
  static const struct {
    const char* name;
    // The table stores the accessor, not the colour, so the palette is first asked inside the loop
    // and a failure there is reported under the row's name.
    const Color& (*color)();
    std::uint32_t light;
    std::uint32_t dark;
    // The expected colour is built in this space. Most rows use Display P3 and the two UIColor
    // rows use sRGB, so a new row has to state the right one.
    ui::ColorSpace space;
  } cases[] = {
      {"contrastFill", ColorPalette::contrastFill, 0x0A0A0A, 0xFFFFFF, ui::ColorSpace::displayP3},
      {"contrastForeground", ColorPalette::contrastForeground, 0xFFFFFF, 0x0A0A0A, ui::ColorSpace::displayP3},
      {"linkBlue", ColorPalette::linkBlue, 0x0069FF, 0x00B0FF, ui::ColorSpace::displayP3},
      {"redOnDark", ColorPalette::redOnDark, 0xFFFFFF, 0xFF4400, ui::ColorSpace::displayP3},
      {"slateText", ColorPalette::slateText, 0x3C4653, 0xD6DAE3, ui::ColorSpace::displayP3},
      {"tileBackground", ColorPalette::tileBackground, 0xFCFCFC, 0x242628, ui::ColorSpace::displayP3},
      {"paperBackgroundUIColor", ColorPalette::paperBackgroundUIColor, 0xF8F7F5, 0x0A0A0A, ui::ColorSpace::sRGB},
      {"pureBackgroundUIColor", ColorPalette::pureBackgroundUIColor, 0xFFFFFF, 0x000000, ui::ColorSpace::sRGB},
  };
  for (const auto& c : cases) {
    const Color& color = c.color();
    EXPECT_EQ(color.resolved(traitsOfStyle(UserInterfaceStyle::light)), Color::fromRGB24(c.light, 1, c.space)) << c.name;
    // Unspecified must give the light value: tileBackground, for example, resolves to 0xFCFCFC
    // here and to 0x242628 in dark.
    EXPECT_EQ(color.resolved(traitsOfStyle(UserInterfaceStyle::unspecified)), Color::fromRGB24(c.light, 1, c.space))
        << c.name;
    EXPECT_EQ(color.resolved(traitsOfStyle(UserInterfaceStyle::dark)), Color::fromRGB24(c.dark, 1, c.space)) << c.name;
  }
}

TEST(ColorPaletteTest, ProviderColoursAndFixedColours) {
  const auto light = traitsOfStyle(UserInterfaceStyle::light);
  const auto dark = traitsOfStyle(UserInterfaceStyle::dark);
  // The appearances differ in opacity as well as in hue: half-transparent black in light, solid
  // white in dark.
  EXPECT_EQ(ColorPalette::ink().resolved(light), Color(0, 0, 0, 0.5));
  EXPECT_EQ(ColorPalette::ink().resolved(dark), Color::white());
  EXPECT_DOUBLE_EQ(ColorPalette::mutedTextUIColor().resolved(light).alpha(), 0.5);
  EXPECT_DOUBLE_EQ(ColorPalette::mutedTextUIColor().resolved(dark).alpha(), 0.6);
  EXPECT_EQ(ColorPalette::contrastText().resolved(light), ColorPalette::contrastFill().resolved(light));
  EXPECT_EQ(ColorPalette::contrastText().resolved(dark), Color::white());
  // Fixed Display P3 colours and single-value pairs look the same either way.
  for (const Color* c : {&ColorPalette::signalOrange(), &ColorPalette::nearBlack(), &ColorPalette::accentOrange(),
                         &ColorPalette::badgeBlue()}) {
    EXPECT_EQ(c->resolved(light), c->resolved(dark));
  }
  // Compared as 8-bit channels, and across opposite appearances, which is enough because both
  // colours were just shown not to vary.
  EXPECT_EQ(ColorPalette::signalOrange().resolved(light).rgba8(), ColorPalette::accentOrange().resolved(dark).rgba8());
  // Built once and shared.
  EXPECT_EQ(&ColorPalette::linkBlue(), &ColorPalette::linkBlue());
}

}  // namespace
}  // namespace zorb::appui
