/*
 * Stretches a button's touch area vertically and leaves its width alone.
 */
#include "app/conversation/cells/reply/zorb_message_actions_button.h"

namespace zorb::conversation {

// Half-open test: for bounds 30 high at y 0, y counts from -14 up to but excluding 36.
bool ZorbMessageActionsButton::insideExtendedBounds(const ui::Rect& bounds, ui::Point p) {
  const ui::Rect area{bounds.origin.x, bounds.origin.y - 14, bounds.size.width, bounds.size.height + 20};
  return p.x >= area.minX() && p.x < area.maxX() && p.y >= area.minY() && p.y < area.maxY();
}

bool ZorbMessageActionsButton::pointInside(ui::Point p) const { return insideExtendedBounds(bounds(), p); }

}  // namespace zorb::conversation
