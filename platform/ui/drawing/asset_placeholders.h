// AssetPlaceholders: what the app's named assets (icons, logos, character
// images, gradients) draw as until real artwork replaces them. Each named
// asset has one line in the table in asset_placeholders.cpp saying what
// stands in for it, at the asset's size:
// - icon: a symbol of the same meaning, drawn like a symbol (tinted when
//   the image is a template, in the label colour otherwise);
// - monogram: the asset's letter on a tinted disc (logos, characters);
// - gradient: a vertical gradient from the tint to clear (easing overlays);
// - portrait: a head-and-shoulders silhouette on the character's colour
//   (companion portraits and hair styles, in the hair's colour);
// - garment: a garment's outline in its colour on a soft wash of it
//   (outfits);
// - stage: a gradient from the stage's sky colour to its floor colour
//   (backgrounds behind a character, and pictures behind a card's text or
//   under a blur).
// A name missing from the table draws a dashed outline with a slash and is
// reported once, as a symbol without an icon is.
//
// Static and immutable; any thread.
//
//   const AssetPlaceholder* p = AssetPlaceholders::find("zorb-mic");  // icon "mic"
#pragma once

#include "platform/ui/drawing/path.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zorb::ui {

struct AssetPlaceholder {
  enum class Kind { icon, monogram, gradient, portrait, garment, stage };
  const char* name;    // the asset's name
  Kind kind;
  const char* symbol;  // icon, garment: the symbol drawn; monogram: the letter shown
  // portrait, garment: the colour drawn in; stage: the sky's colour (0xRRGGBB).
  std::uint32_t colour = 0;
  // stage: the floor's colour (0xRRGGBB).
  std::uint32_t floorColour = 0;
};

class AssetPlaceholders {
 public:
  static const std::vector<AssetPlaceholder>& entries();
  // The placeholder of `name`, or null when the table has none.
  static const AssetPlaceholder* find(std::string_view name);
  // The outline of a head and shoulders filling `square`'s lower part, the
  // figure a portrait placeholder draws.
  static Path silhouette(const Rect& square);
};

}  // namespace zorb::ui
