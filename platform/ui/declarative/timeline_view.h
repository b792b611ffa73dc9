// TimelineView: content rebuilt once a frame with the time of the window's
// timeline, for drawings that change continuously (endless drifting and
// fading) rather than through one animated state change. The frames start
// when the node is first evaluated in a window and stop when it leaves the
// tree. Content outside a window is built once, at time 0.
//
// Lives on the main loop. Since its frames never end (unless `animating`
// below says they rest), a timeline that runs
// "until idle" never idles while one is shown; step time by amounts.
//
//   Node pulse = TimelineView([](double now) { return Circle().opacity(0.5 + 0.5 * std::sin(now)); });
#pragma once

#include <functional>

#include "platform/ui/declarative/node.h"

namespace zorb::ui::nodes {

Node TimelineView(std::function<Node(double now)> content, double framesPerSecond = 60);
// The same for a drawing that also rests: after each evaluation
// `animating(now)` says whether later frames could draw anything else.
// While it answers false no frames come, until the view is evaluated again
// for another reason (a state or input of the enclosing view changed),
// which asks again.
Node TimelineView(std::function<Node(double now)> content, double framesPerSecond,
                  std::function<bool(double now)> animating);

// Whether a view drawn after `v` in its window covers the whole window with
// an opaque colour (a screen presented over the page `v` is on): what a
// timeline's frames count as not seen (DisplayLink::runWhileSeen's
// `covered`), for a view that runs frames of its own.
bool liesUnderACover(const View& v);

}  // namespace zorb::ui::nodes
