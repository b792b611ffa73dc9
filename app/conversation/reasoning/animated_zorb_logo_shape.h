// AnimatedZorbLogoShape: the small product mark that says "the model is
// working": two strokes, each wiped out and drawn in again by a triangle
// that slides diagonally across its frame, in an endless 2.7-second loop
// (ease-in wipe over 1.2 s, 1.5 s later a critically damped spring of
// 1.2 s draws it back, then 1.2 s of rest) while the view is on screen.
//
// The outlines and the triangles are pure geometry: the strokes in a
// 100 by 100 design box scaled to the frame, the triangles in the frame's
// own coordinates (reaching outside it).
//
// Declarative node; built and run on the main loop (the window's timeline
// drives the loop; it stops when the view goes away).
//
//   Node logo = AnimatedZorbLogoShape(true).frame(22, 22);
#pragma once

#include "platform/ui/core/rect.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/drawing/path.h"

namespace zorb::conversation {

ui::Node AnimatedZorbLogoShape(bool show = true);

namespace zorb_logo {

// The first stroke, from the lower left up to the upper right of the box.
ui::Path topLeft(const ui::Rect& frame);
// The second stroke, to the right of and above the first.
ui::Path topRight(const ui::Rect& frame);
// The first stroke's mask: covers `frame` when aligned with it.
ui::Path bottomLeftTriangle(const ui::Rect& frame);
// The second stroke's mask: covers `frame` when aligned with it.
ui::Path topRightTriangle(const ui::Rect& frame);
// Where each mask stands relative to the frame: aligned while shown,
// moved to the opposite corner while hidden.
ui::Point bottomLeftTriangleOffset(const ui::Size& size, bool show);
ui::Point topRightTriangleOffset(const ui::Size& size, bool show);

}  // namespace zorb_logo

}  // namespace zorb::conversation
