// UIShortTapGestureRecognizer: a tap that gives up when the finger stays
// down longer than `tapMaxDelay` (0.4 seconds): a press held past it never
// counts as a tap, so a slow press can go to selection instead.
//
// Lives on the main loop. The delayed check holds the recognizer weakly.
//
//   auto tap = std::make_shared<UIShortTapGestureRecognizer>();
//   tap->addAction([](GestureRecognizer&) { toggle(); });
//   view->addGestureRecognizer(tap);
#pragma once

#include "platform/ui/views/gesture_recognizer.h"

namespace zorb::markdown {

class UIShortTapGestureRecognizer : public ui::TapGestureRecognizer {
 public:
  const char* className() const override { return "UIShortTapGestureRecognizer"; }
  double tapMaxDelay = 0.4;

  // Passes the touches on, then checks `tapMaxDelay` later: unless the tap
  // was recognised by then, the recognizer is cancelled (a discrete gesture
  // still possible fails).
  void touchesBegan(const std::vector<ui::Touch*>& touches) override;
  void reset() override;

 private:
  // Bumped when a touch sequence starts or ends, so a check meant for a
  // press that has ended leaves the next one alone.
  unsigned sequence_ = 0;
};

}  // namespace zorb::markdown
