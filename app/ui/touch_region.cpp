/*
 * Measures where a piece of content lies and reports it to a callback. readTouchRegion puts a
 * hidden, clear GeometryReader behind the content, which works out the rectangle and publishes it
 * as a preference whose changes reach the callback. takesTouches sets the environment flag that
 * turns those rectangles empty, and the drag travels down by environment too.
 */
#include "app/ui/touch_region.h"

#include "platform/ui/core/color.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

using namespace ui::nodes;

namespace {

const ui::PreferenceKey<ui::Rect>& touchRegionKey() {
  static const ui::PreferenceKey<ui::Rect> key{"TouchRegionFrameKey", {}};
  return key;
}

}  // namespace

ui::Node readTouchRegion(ui::Node content, std::function<void(ui::Rect)> frame) {
  return Component([content = std::move(content), frame = std::move(frame)](ui::BuildContext& ctx) {
    const bool active = ctx.environment(touchRegionsActiveKey());
    ui::Node region = content;
    // The key is cleared for the content before the drag is attached outside it; otherwise a
    // region nested in this one would attach the same drag again.
    if (const auto drag = ctx.environment(touchRegionDragKey())) {
      region = region.environment(touchRegionDragKey(), std::shared_ptr<const ui::Gesture>()).simultaneousGesture(*drag);
    }
    return region.background(GeometryReader([frame, active](const ui::GeometryProxy& proxy) {
                               // A region whose content takes no touches is
                               // empty: it holds no point.
                               ui::Rect r;
                               if (active) r = proxy.frame(ui::CoordinateSpace::global());
                               if (active && proxy.view && proxy.view->window()) {
                                 // The walk up stops at the first match, so with nested roots the
                                 // nearest wins. Without one, root stays null. The view's own
                                 // bounds, starting at 0,0, are converted, replacing the global
                                 // frame used while there is no window.
                                 const ui::View* root = nullptr;
                                 for (const ui::View* v = proxy.view->superview(); v && !root; v = v->superview()) {
                                   if (dynamic_cast<const TouchRegionRootView*>(v)) root = v;
                                 }
                                 r = proxy.view->convert(ui::Rect{0, 0, proxy.size.width, proxy.size.height}, root);
                               }
                               return ColorNode(ui::Color::clear())
                                   .preference(touchRegionKey(), r)
                                   .onPreferenceChange(touchRegionKey(), std::function<void(const ui::Rect&)>(frame));
                             }).hidden());
  });
}

ui::Node takesTouches(ui::Node content, bool takes) {
  return content.allowsHitTesting(takes).environment(touchRegionsActiveKey(), takes);
}

const ui::EnvironmentKey<bool>& touchRegionsActiveKey() {
  static const ui::EnvironmentKey<bool> key{"touchRegionsActive", true};
  return key;
}

const ui::EnvironmentKey<std::shared_ptr<const ui::Gesture>>& touchRegionDragKey() {
  static const ui::EnvironmentKey<std::shared_ptr<const ui::Gesture>> key{"touchRegionDrag", nullptr};
  return key;
}

}  // namespace zorb::appui
