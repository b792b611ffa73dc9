/*
 * Limits how long a tap may last: touchesBegan posts a timer that, after tapMaxDelay, fails or
 * cancels a recognizer that has not recognized its tap. Without a timeline no limit applies.
 */
#include "app/markdown/short_tap_gesture_recognizer.h"

#include "platform/ui/views/timeline.h"

namespace zorb::markdown {

void UIShortTapGestureRecognizer::touchesBegan(const std::vector<ui::Touch*>& touches) {
  ui::TapGestureRecognizer::touchesBegan(touches);
  ui::Timeline* clock = timeline();
  if (!clock) return;
  std::weak_ptr<ui::GestureRecognizer> weak = weak_from_this();
  clock->post(tapMaxDelay, [weak, sequence = ++sequence_] {
    auto self = std::static_pointer_cast<UIShortTapGestureRecognizer>(weak.lock());
    // Both touchesBegan and reset advance sequence_, so a timer holding 1 does nothing once a
    // reset has made it 2.
    if (!self || self->sequence_ != sequence || self->state() == ui::kGestureRecognized) return;
    if (self->state() == ui::GestureState::possible) {
      self->setState(ui::GestureState::failed);
    } else {
      self->setState(ui::GestureState::cancelled);
    }
  });
}

void UIShortTapGestureRecognizer::reset() {
  ++sequence_;
  ui::TapGestureRecognizer::reset();
}

}  // namespace zorb::markdown
