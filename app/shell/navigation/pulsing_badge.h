// PulsingBadge: a dot with a ring that grows from the dot's size to 2.2
// times it while fading out over 1.5 s, then starts again, for as long as
// the dot is on screen; each appearance starts the pulse from the
// beginning. NavigationPromotionBadge pins an 8-point one to a view's
// top-trailing corner, 2 points down, while it is active, fading it in
// and out.
//
// Builds declarative nodes on the main loop.
//
//   Node segment = NavigationPromotionBadge(Text("Lumora"), promotionBadgeColor(), isNew);
#pragma once

#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::navigation {

// The ring at `elapsed` seconds after the badge appeared: its scale about
// the dot's centre and its opacity.
struct PulseRing {
  double scale = 1;
  double opacity = 1;
};
PulseRing pulseRingAt(double elapsed);

// The dot alone, still, while `pulses` is false (a ring pulsing where the
// dot is hidden would ask for a frame every frame for nothing).
ui::Node PulsingBadge(ui::Color color, double size, bool pulses = true);
// `content` unchanged while `isActive` is false.
ui::Node NavigationPromotionBadge(ui::Node content, ui::Color color, bool isActive);

}  // namespace zorb::shell::navigation
