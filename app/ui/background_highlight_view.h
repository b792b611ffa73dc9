// BackgroundHighlightView and BackgroundContrastView: translucent
// backgrounds behind rows, cards, chips and input panels. The highlight is a
// 16-point blur tinted white (one tint alpha per appearance); the contrast
// variant is a blur tinted with the background colour in dark appearance and
// the thick material in light appearance. Neither sets a size or shape: the
// layout sizes them and users clip them. Changing the appearance replaces
// the blur view rather than updating it.
//
// Declarative nodes; built on the main loop.
//
//   Node pill = Text("Sources").padding().background(BackgroundHighlightView(0.5, 0.1)).clipShape(capsule);
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::appui {

// Blur radius of both backgrounds, in points.
inline constexpr double kBackgroundBlurRadius = 16;

ui::Node BackgroundHighlightView(double lightAlpha, double darkAlpha);
ui::Node BackgroundContrastView(double lightAlpha, double darkAlpha);

}  // namespace zorb::appui
