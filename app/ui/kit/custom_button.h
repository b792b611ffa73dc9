// CustomButton: a plain view with the press feedback of the transcript's
// tappable elements (see press_animation.h). It sends no actions of its
// own: owners and subclasses attach gesture recognisers for that.
// Dragging a finger off it keeps the pressed look until the touch ends or
// is cancelled.
//
// Lives on the main loop.
//
//   auto retry = std::make_shared<CustomButton>();
//   retry->addGestureRecognizer(tap);
#pragma once

#include <string>

#include "platform/ui/views/view.h"

namespace zorb::appui {

class CustomButton : public ui::View {
 public:
  explicit CustomButton(const ui::Rect& frame = {}) : View(frame) {}
  std::string className() const override { return "CustomButton"; }

  const double downDuration = 0.1;
  const double upDuration = 0.5;

  void touchesBegan(const std::vector<ui::Touch*>& touches) override;
  void touchesEnded(const std::vector<ui::Touch*>& touches) override;
  void touchesCancelled(const std::vector<ui::Touch*>& touches) override;

 protected:
  virtual void animateUp();
};

}  // namespace zorb::appui
