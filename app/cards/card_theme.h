// The shared look of the stock card views: colours that follow the
// appearance (light value, dark value; Display P3), the nine-colour entity
// palette, the caption fonts and the value axis's interval counts.
//
// Each is made once, on first use from any thread, and never changes; the
// appearance-dependent colours resolve anew when the appearance changes.
//
//   Text(name).foregroundColor(CardTheme::cardSecondaryText());
#pragma once

#include <vector>

#include "platform/foundation/decimal.h"
#include "platform/ui/core/color.h"
#include "platform/ui/core/font.h"

namespace zorb::cards {

struct CardTheme {
  static const ui::Color& cardPrimary();
  static const ui::Color& chartLabel();
  static const ui::Color& cardChipSelected();
  static const ui::Color& chartOverlayBackground();
  static const ui::Color& chartRule();
  static const ui::Color& cardHeaderOverlay();
  static const ui::Color& cardHeaderBackground();
  static const ui::Color& cardSecondaryText();
  static const ui::Color& chartGridLine();
  // The entity line colours, in order; entity i takes colour i modulo 9.
  static const std::vector<ui::Color>& stockEntityPalette();
  static const foundation::Decimal& targetAxisIntervalCount();
  static const foundation::Decimal& minimumAxisIntervalCount();
  static const ui::Font& cardCaption();
  static const ui::Font& cardCaptionBold();
};

}  // namespace zorb::cards
