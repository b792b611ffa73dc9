// ShowAfterDelay, ProgressViewShowAfterDelay and loadingOverlay: views for
// work that takes time. ShowAfterDelay shows its content only after a delay,
// fading it in (its flag turns on when it appears; the animation's delay
// holds the content back), so quick work never flashes a spinner;
// ProgressViewShowAfterDelay does the same for a plain spinner.
// loadingOverlay fades a view out and centres a spinner over it while
// something loads.
//
// Declarative nodes; built and run on the main loop.
//
//   Node chip = ZStack({thumbnail, ProgressViewShowAfterDelay(1.5)});
//   Node icon = loadingOverlay(Image(...), isLoading, /*invertedTint=*/false);
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::appui {

// The fade-in: a spring of response 0.75 without overshoot, after `delay` seconds.
ui::Animation showAfterDelayAnimation(double delay);

ui::Node ShowAfterDelay(ui::Node content, double delay);
ui::Node ProgressViewShowAfterDelay(double delay);
// `invertedTint` draws the spinner in the background colour, for use on a
// solid contrast fill.
ui::Node loadingOverlay(ui::Node content, bool isLoading, bool invertedTint);

}  // namespace zorb::appui
