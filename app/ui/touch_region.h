// Touch regions read from declarative content for a view that takes touches
// only there (the toolbar's root): `TouchRegionRootView` is that view, and
// `readTouchRegion` reports a view's frame in its coordinates. A region so
// read stays on the part of the root it was read from when a container
// above the root moves (the chat sliding beside the sidebar), which no
// layout pass of the content reports.
//
// A drag that belongs to the whole root (the toolbar's swipe) is handed down
// with `touchRegionDragKey()` and recognised on each region: the root takes
// touches only there, so a drag held over the content's whole frame would
// claim places whose touches go to the views beneath.
//
// Content that shows but takes no touches (a bar faded out) is wrapped in
// `takesTouches(content, false)`: it takes none itself, and each region in
// it reads as empty, so the root lets the touches there through to the
// views beneath.
//
// Build declarative nodes; used on the main loop. The callback runs after
// the layout pass that measured the frame, never inside it.
//
//   Node input = readTouchRegion(field, [&](ui::Rect r) { regions["input"] = r; });
//   Node bar = content.environment(touchRegionDragKey(), std::make_shared<const ui::Gesture>(swipe));
//   Node hidden = takesTouches(bar.opacity(0), false);
#pragma once

#include <functional>
#include <memory>

#include "platform/ui/declarative/node.h"
#include "platform/ui/views/view.h"

namespace zorb::appui {

class TouchRegionRootView : public ui::View {
 public:
  using ui::View::View;
};

// Calls `frame` after each layout pass in which the view's frame changed, in
// the coordinates of its nearest `TouchRegionRootView` ancestor (the
// window's when it has none), also from inside a nested host; the host's
// own while it is in no window. Inside `takesTouches(..., false)` the frame
// is an empty rectangle, and the view's again once its content takes
// touches.
ui::Node readTouchRegion(ui::Node content, std::function<void(ui::Rect)> frame);

// `content`, taking touches or, with `takes` false, none: neither its views
// nor the regions read in it, whose frames are then empty.
ui::Node takesTouches(ui::Node content, bool takes);

// Whether the regions below take touches; true by default.
const ui::EnvironmentKey<bool>& touchRegionsActiveKey();

// The drag each region below recognises alongside its own gestures; none by
// default. A region inside another takes none of its own: the outer one
// already holds the drag over it.
const ui::EnvironmentKey<std::shared_ptr<const ui::Gesture>>& touchRegionDragKey();

}  // namespace zorb::appui
