// The shared adaptive colours of the reasoning views, used at low opacity
// for fills and strokes: `adaptiveInk` (black at 50 % in light appearance,
// white in dark) and `adaptiveSecondary` (the same values, for the dots of
// the multi-agent grids).
//
// Any thread.
//
//   Node fill = RoundedRectangle(16, true).fill(adaptiveInk().opacity(0.06));
#pragma once

#include "platform/ui/core/color.h"

namespace zorb::conversation {

inline ui::Color adaptiveInk() {
  return ui::Color::dynamic(ui::Color::black().withAlphaComponent(0.5), ui::Color::white());
}

inline ui::Color adaptiveSecondary() { return adaptiveInk(); }

}  // namespace zorb::conversation
