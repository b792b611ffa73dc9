// Canvas and AnimatedCanvas: declarative nodes that draw with a closure
// through a CanvasContext, filling the space they are offered.
//
// AnimatedCanvas is driven by the window's timeline: while `on` it is
// rebuilt every frame (a TimelineView), and before a frame is drawn its
// `update` runs once with the frame's date (timeline seconds) and the
// canvas size; drawing the same frame again does not advance it. While `on`
// is false the timeline is paused: nothing advances and the last state is
// drawn. Tests and renders step virtual time on the window's timeline.
//
// Nodes; built on the main loop.
//
//   Node sky = AnimatedCanvas(on, [field](double date, Size) { field->update(date); },
//                             [field](CanvasContext& ctx, Size size) { field->draw(ctx, size); });
#pragma once

#include <functional>

#include "platform/ui/canvas/canvas_context.h"
#include "platform/ui/declarative/node.h"

namespace zorb::ui::nodes {

using CanvasDraw = std::function<void(CanvasContext& context, Size size)>;
using CanvasUpdate = std::function<void(double date, Size size)>;

Node Canvas(CanvasDraw draw);
Node AnimatedCanvas(bool on, CanvasUpdate update, CanvasDraw draw);

}  // namespace zorb::ui::nodes
