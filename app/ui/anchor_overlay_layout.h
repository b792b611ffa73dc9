// AnchorOverlayLayout: a container that takes all the space it is offered
// and places its one child so that one anchor point of the child's frame
// lies on one anchor point of the container (the child's top centre on the
// container's top-leading corner, say), as two-sided alignment guides do.
// The child is offered the container's size unless it fixes its own.
//
// Any thread to make; used by declarative hosts on the main loop.
//
//   Node circle = LayoutNode(std::make_shared<AnchorOverlayLayout>(UnitPoint::topLeading(), UnitPoint::top()), {c});
#pragma once

#include "platform/ui/declarative/node.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::appui {

class AnchorOverlayLayout : public ui::CustomLayout {
 public:
  AnchorOverlayLayout(ui::UnitPoint containerAnchor, ui::UnitPoint childAnchor)
      : containerAnchor_(containerAnchor), childAnchor_(childAnchor) {}

  ui::Size sizeThatFits(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>& subviews,
                        std::any& cache) override;
  void placeSubviews(const ui::Rect& bounds, const ui::ProposedSize& proposal,
                     std::vector<ui::LayoutSubview>& subviews, std::any& cache) override;

 private:
  ui::UnitPoint containerAnchor_;
  ui::UnitPoint childAnchor_;
};

// `child` placed over the space it is given by the two anchors.
ui::Node anchoredOverlay(ui::Node child, ui::UnitPoint containerAnchor, ui::UnitPoint childAnchor);

}  // namespace zorb::appui
