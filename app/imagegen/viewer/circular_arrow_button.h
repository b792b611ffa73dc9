// CircularArrowButton: the round send button of the prompt editor: an
// up arrow, solid (label colour behind, background colour arrow) when
// enabled and faint when not.
//
// Lives on the main loop.
//
//   auto send = std::make_shared<CircularArrowButton>(ui::Rect{0, 0, 34, 34});
//   send->setEnabled(false);
#pragma once

#include <string>

#include "platform/ui/views/button.h"

namespace zorb::imagegen {

class CircularArrowButton : public ui::Button {
 public:
  explicit CircularArrowButton(const ui::Rect& frame = {});
  std::string className() const override { return "CircularArrowButton"; }
  void setEnabled(bool enabled);
  void layoutSubviews() override;

 protected:
  virtual void setUp();
  virtual void updateAppearance();
};

}  // namespace zorb::imagegen
