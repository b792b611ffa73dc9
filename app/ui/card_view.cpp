/*
 * Returns translucent content untouched, ignoring radius and colour; otherwise lays a filled shape
 * behind it.
 */
#include "app/ui/card_view.h"

namespace zorb::appui {

using namespace ui::nodes;

ui::Node CardView(double cornerRadius, bool isTranslucent, ui::Color background, ui::Node content) {
  if (isTranslucent) return content;
  return content.background(RoundedRectangle(cornerRadius, /*continuous=*/true).fill(std::move(background)));
}

}  // namespace zorb::appui
