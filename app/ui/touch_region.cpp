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
  content = Component([content = std::move(content)](ui::BuildContext& ctx) {
    const auto drag = ctx.environment(touchRegionDragKey());
    if (!drag) return content;
    return content.environment(touchRegionDragKey(), std::shared_ptr<const ui::Gesture>())
        .simultaneousGesture(*drag);
  });
  return content.background(GeometryReader([frame](const ui::GeometryProxy& proxy) {
                              ui::Rect r = proxy.frame(ui::CoordinateSpace::global());
                              if (proxy.view && proxy.view->window()) {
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
}

const ui::EnvironmentKey<std::shared_ptr<const ui::Gesture>>& touchRegionDragKey() {
  static const ui::EnvironmentKey<std::shared_ptr<const ui::Gesture>> key{"touchRegionDrag", nullptr};
  return key;
}

}  // namespace zorb::appui
