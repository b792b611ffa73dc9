// ZBButton: a button that shrinks a little while pressed and springs back on
// release (0.1 s down, 0.5 s up). Actions registered for touch-up-inside run
// when it is tapped, as for any control.
//
// Lives on the main loop.
//
//   auto button = std::make_shared<ZBButton>();
//   button->setTitle("Create Task");
//   button->addAction(ui::ControlEvent::touchUpInside, [&](ui::Control&) { create(); });
#pragma once

#include <string>

#include "platform/ui/views/button.h"

namespace zorb::conversation {

class ZBButton : public ui::Button {
 public:
  explicit ZBButton(const ui::Rect& frame = {}) : Button(frame) {}
  std::string className() const override { return "ZBButton"; }

  double downDuration = 0.1;
  double upDuration = 0.5;
  // Scale while pressed.
  double pressedScale = 0.95;

  void stateDidChange() override;
};

}  // namespace zorb::conversation
