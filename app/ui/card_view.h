// CardView: puts content on a filled card, a rounded rectangle with
// continuous corners drawn behind the content and sized to it, or nothing
// when the card is translucent. The card adds no padding of its own.
//
// A declarative node; built on the main loop.
//
//   Node row = CardView(16, false, ColorPalette::chipBackground(), Text("Shared link").padding());
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::appui {

ui::Node CardView(double cornerRadius, bool isTranslucent, ui::Color background, ui::Node content);

}  // namespace zorb::appui
