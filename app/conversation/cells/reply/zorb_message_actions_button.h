// ZorbMessageActionsButton: a button of the reply's action bar. Its touch
// area reaches 14 points above the button and 6 below it, so the short row
// is easy to hit.
//
// Main loop only.
//
//   auto copy = std::make_shared<ZorbMessageActionsButton>();
#pragma once

#include "app/ui/kit/zb_button.h"

namespace zorb::conversation {

class ZorbMessageActionsButton : public appui::ZBButton {
 public:
  using appui::ZBButton::ZBButton;
  std::string className() const override { return "ZorbMessageActionsButton"; }

  // Inside: the bounds moved 14 points up and 20 points taller.
  bool pointInside(ui::Point p) const override;
  // The same area test, for the bar.
  static bool insideExtendedBounds(const ui::Rect& bounds, ui::Point p);
};

}  // namespace zorb::conversation
