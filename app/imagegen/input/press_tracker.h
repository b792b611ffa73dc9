// PressTracker: a clear layer that reports when a finger goes down on it and
// when the press ends, as a long-press recogniser's pressing changes do:
// true on touch-down; false when the finger lifts or the touch is
// cancelled, or, with `endsAtMinimumDuration`, already when the finger has
// stayed down for `minimumDuration` seconds (the other report a platform
// recogniser may give). Each press reports true once and false once.
//
// Declarative node; main loop. Lay it over the control it tracks.
//
//   Node button = label.overlay(PressTracker([&](bool down) { pressing(down); }, 1.5));
#pragma once

#include <functional>

#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

ui::Node PressTracker(std::function<void(bool pressing)> onPressingChanged, double minimumDuration,
                      bool endsAtMinimumDuration = false);

}  // namespace zorb::imagegen
