// OneEdgeClipScrollView: a scroll view that clips its content on three
// sides only. On the side `clipEdge` names, content stays visible up to
// `overshoot` (874) points beyond the bounds; with `none` nothing is
// clipped at all. The mask follows the bounds at every layout pass, so a new
// edge takes effect at the next one.
//
// Lives on the main loop; owns its mask view.
//
//   auto scroll = std::make_shared<OneEdgeClipScrollView>();
//   scroll->clipEdge = OneEdgeClipScrollView::Edge::right;
//   scroll->setNeedsLayout();
#pragma once

#include <memory>

#include "platform/ui/views/scroll_view.h"

namespace zorb::appui {

class OneEdgeClipScrollView : public ui::ScrollView {
 public:
  enum class Edge { top, left, bottom, right, none };

  explicit OneEdgeClipScrollView(const ui::Rect& frame = {});
  std::string className() const override { return "OneEdgeClipScrollView"; }

  Edge clipEdge = Edge::bottom;
  const double overshoot = 874;
  // The mask: its frame, in the bounds' coordinates, is what shows.
  const std::shared_ptr<ui::View> maskLayer;

  // The bounds stretched past `edge` by the overshoot.
  static ui::Rect maskRect(const ui::Rect& bounds, Edge edge, double overshoot);

  void didMoveToSuperview() override;
  void layoutSubviews() override;
};

}  // namespace zorb::appui
