#include "app/cards/card_theme.h"

namespace zorb::cards {

namespace {

ui::Color displayP3(std::uint32_t rgb) { return ui::Color::fromRGB24(rgb, 1, ui::ColorSpace::displayP3); }
ui::Color lightDark(std::uint32_t light, std::uint32_t dark) { return ui::Color::dynamic(displayP3(light), displayP3(dark)); }

}  // namespace

// Function-local statics: made once under the language's thread-safe
// initialisation, readers arriving meanwhile wait.
const ui::Color& CardTheme::cardPrimary() {
  static const ui::Color c = ui::Color::system(ui::SystemColor::label);
  return c;
}
const ui::Color& CardTheme::chartLabel() {
  static const ui::Color c = lightDark(0x494643, 0xB6B9BC);
  return c;
}
const ui::Color& CardTheme::cardChipSelected() {
  static const ui::Color c = lightDark(0xBFBFBF, 0x404040);
  return c;
}
const ui::Color& CardTheme::chartOverlayBackground() {
  static const ui::Color c = lightDark(0xFFFFFF, 0x000000);
  return c;
}
const ui::Color& CardTheme::chartRule() {
  static const ui::Color c = lightDark(0x494643, 0xB6B9BC);
  return c;
}
const ui::Color& CardTheme::cardHeaderOverlay() {
  static const ui::Color c = lightDark(0xFFFFFF, 0x000000);
  return c;
}
const ui::Color& CardTheme::cardHeaderBackground() {
  static const ui::Color c = lightDark(0xE5EAEC, 0x2A2D30);
  return c;
}
const ui::Color& CardTheme::cardSecondaryText() {
  static const ui::Color c = lightDark(0x3B4C5C, 0x71767B);
  return c;
}
const ui::Color& CardTheme::chartGridLine() {
  static const ui::Color c = ui::Color::system(ui::SystemColor::label).opacity(0.05);
  return c;
}
const std::vector<ui::Color>& CardTheme::stockEntityPalette() {
  static const std::vector<ui::Color> palette{displayP3(0x006FD6), displayP3(0x007E50), displayP3(0xB04500), displayP3(0xAF0E5A), displayP3(0x8D2090),
                                              displayP3(0x5234B7), displayP3(0xAE1425), displayP3(0x00777C), displayP3(0xB88200)};
  return palette;
}
const foundation::Decimal& CardTheme::targetAxisIntervalCount() {
  static const foundation::Decimal d = foundation::Decimal::parse("4").value();
  return d;
}
const foundation::Decimal& CardTheme::minimumAxisIntervalCount() {
  static const foundation::Decimal d = foundation::Decimal::parse("3").value();
  return d;
}
const ui::Font& CardTheme::cardCaption() {
  static const ui::Font f = ui::Font::systemFont(11);
  return f;
}
const ui::Font& CardTheme::cardCaptionBold() {
  static const ui::Font f = ui::Font::systemFont(11, ui::FontWeight::bold);
  return f;
}

}  // namespace zorb::cards
