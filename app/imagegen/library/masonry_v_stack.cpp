/*
 * Spreads children over equal-width columns by always filling the shortest one. Measuring and
 * placing both run the same arrangement, so for the same proposal they agree on every position.
 * Nothing is kept between the two calls: the cache argument goes unused and each pass measures the
 * children again.
 */
#include "app/imagegen/library/masonry_v_stack.h"

#include <algorithm>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::imagegen {

MasonryVStack::Arrangement MasonryVStack::arrange(double width, std::size_t count,
                                                  const std::function<double(std::size_t, double)>& heightFor) const {
  Arrangement out;
  if (columns_ < 1 && count == 0) return out;
  const auto columns = static_cast<std::size_t>(std::max(1L, columns_));
  // The gaps come off the width first: width 100 with two columns and spacing 4 gives (100 - 4) /
  // 2 = 48, so the second column starts at 52.
  out.columnWidth = (width - static_cast<double>(columns - 1) * spacing_) / static_cast<double>(columns);
  std::vector<double> tops(columns, 0.0);
  std::size_t column = 0;
  for (std::size_t i = 0; i < count; ++i) {
    out.origins.push_back({static_cast<double>(column) * (out.columnWidth + spacing_), tops[column]});
    // With spacing 4, heights 30, 10 and 10 in two columns go to column 0, then column 1 at 0 and
    // again at 14, leaving tops of 34 and 28.
    tops[column] += heightFor(i, out.columnWidth) + spacing_;
    // The shortest column next; a later one only when strictly shorter.
    column = 0;
    for (std::size_t c = 1; c < columns; ++c) {
      if (tops[c] < tops[column]) column = c;
    }
  }
  const double tallest = *std::max_element(tops.begin(), tops.end());
  // Each top includes a gap after its last child, so one spacing comes off: 34 becomes 30. With no
  // children this would be negative, hence the floor at 0.
  out.size = {width, std::max(0.0, tallest - spacing_)};
  return out;
}

namespace {

double childHeight(const ui::LayoutSubview& subview, double columnWidth) {
  const double natural = subview.sizeThatFits(ui::ProposedSize::unspecified()).height;
  return subview.sizeThatFits({columnWidth, natural}).height;
}

}  // namespace

ui::Size MasonryVStack::sizeThatFits(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>& subviews,
                                     std::any&) {
  if (!proposal.width) return {0, 0};
  return arrange(*proposal.width, subviews.size(),
                 [&](std::size_t i, double columnWidth) { return childHeight(subviews[i], columnWidth); })
      .size;
}

void MasonryVStack::placeSubviews(const ui::Rect& bounds, const ui::ProposedSize& proposal,
                                  std::vector<ui::LayoutSubview>& subviews, std::any&) {
  if (!proposal.width) return;
  const Arrangement arrangement = arrange(
      *proposal.width, subviews.size(),
      [&](std::size_t i, double columnWidth) { return childHeight(subviews[i], columnWidth); });
  for (std::size_t i = 0; i < subviews.size(); ++i) {
    const ui::LayoutSubview& subview = subviews[i];
    const double natural = subview.sizeThatFits(ui::ProposedSize::unspecified()).height;
    // Proposes the same width and natural height that childHeight measured with, so the child is
    // asked to fill the slot the arrangement reserved for it.
    subview.place({bounds.minX() + arrangement.origins[i].x, bounds.minY() + arrangement.origins[i].y},
                  ui::UnitPoint::topLeading(), {arrangement.columnWidth, natural});
  }
}

}  // namespace zorb::imagegen
