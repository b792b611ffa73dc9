/*
 * Fills the proposed space and pins children by a pair of anchors, with anchoredOverlay wrapping a
 * single child.
 */
#include "app/ui/anchor_overlay_layout.h"

#include "platform/ui/declarative/metrics.h"

namespace zorb::appui {

ui::Size AnchorOverlayLayout::sizeThatFits(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>&,
                                           std::any&) {
  // Each axis falls back on its own, so a proposal with only a width keeps that width.
  return {proposal.width.value_or(ui::metrics::kUnspecifiedFlexibleLength),
          proposal.height.value_or(ui::metrics::kUnspecifiedFlexibleLength)};
}

void AnchorOverlayLayout::placeSubviews(const ui::Rect& bounds, const ui::ProposedSize&,
                                        std::vector<ui::LayoutSubview>& subviews, std::any&) {
  for (auto& child : subviews) {
    // For top-leading and top anchors, a child 40 wide spans -20 to 20 around the container's left
    // edge.
    child.place(containerAnchor_.in(bounds), childAnchor_, {bounds.width(), bounds.height()});
  }
}

ui::Node anchoredOverlay(ui::Node child, ui::UnitPoint containerAnchor, ui::UnitPoint childAnchor) {
  return ui::nodes::LayoutNode(std::make_shared<AnchorOverlayLayout>(containerAnchor, childAnchor), {std::move(child)});
}

}  // namespace zorb::appui
