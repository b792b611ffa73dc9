/*
 * Replaces the scroll view's ordinary clipping with a mask view whose frame is recomputed from the
 * bounds and clipEdge at each layout pass.
 */
#include "app/ui/one_edge_clip_scroll_view.h"

namespace zorb::appui {

OneEdgeClipScrollView::OneEdgeClipScrollView(const ui::Rect& frame)
    : ui::ScrollView(frame), maskLayer(ui::View::make()) {
  maskLayer->setBackgroundColor(ui::Color::black());
}

// With bounds (0, 0, 100, 50) and an overshoot of 874, bottom gives (0, 0, 100, 924) and top gives
// (0, -874, 100, 924). Top and left must move the origin as well as grow the size, or the opposite
// edge would shift.
ui::Rect OneEdgeClipScrollView::maskRect(const ui::Rect& b, Edge edge, double overshoot) {
  switch (edge) {
    case Edge::top: return {b.minX(), b.minY() - overshoot, b.width(), b.height() + overshoot};
    case Edge::left: return {b.minX() - overshoot, b.minY(), b.width() + overshoot, b.height()};
    case Edge::bottom: return {b.minX(), b.minY(), b.width(), b.height() + overshoot};
    case Edge::right: return {b.minX(), b.minY(), b.width() + overshoot, b.height()};
    case Edge::none: return b;
  }
  return b;
}

void OneEdgeClipScrollView::didMoveToSuperview() {
  ui::ScrollView::didMoveToSuperview();
  // Ordinary clipping would cut the content at the bounds on all four sides, whatever the mask
  // allows.
  setClipsToBounds(false);
  layer().mask = maskLayer;
}

void OneEdgeClipScrollView::layoutSubviews() {
  ui::ScrollView::layoutSubviews();
  layer().mask = clipEdge == Edge::none ? nullptr : maskLayer;
  maskLayer->setFrame(maskRect(bounds(), clipEdge, overshoot));
}

}  // namespace zorb::appui
