// MasonryVStack: a declarative container that lays its children out in
// equal-width columns, each child going to the column that is shortest so
// far (ties to the leftmost), so items of different heights stay balanced.
// It takes its width from the proposal and reports its tallest column.
//
// `spacing` is both the gap between columns and the gap after each child in
// a column. Fewer than one column counts as one, and the reported height is
// never below 0. Main loop only, like every layout.
//
//   Node wall = LayoutNode(std::make_shared<MasonryVStack>(2, 4), tiles);
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/core/rect.h"
#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

class MasonryVStack : public ui::CustomLayout {
 public:
  MasonryVStack(long columns, double spacing) : columns_(columns), spacing_(spacing) {}

  long columns() const { return columns_; }
  double spacing() const { return spacing_; }

  // The layout over plain measurements: `heightFor(i, columnWidth)` is the
  // height child i takes at the column width. Places (top-leading corners,
  // relative to the top-left of the container) and the size.
  struct Arrangement {
    double columnWidth = 0;
    std::vector<ui::Point> origins;
    ui::Size size;
  };
  Arrangement arrange(double width, std::size_t count,
                      const std::function<double(std::size_t, double)>& heightFor) const;

  ui::Size sizeThatFits(const ui::ProposedSize& proposal, std::vector<ui::LayoutSubview>& subviews,
                        std::any& cache) override;
  void placeSubviews(const ui::Rect& bounds, const ui::ProposedSize& proposal,
                     std::vector<ui::LayoutSubview>& subviews, std::any& cache) override;

 private:
  long columns_;
  double spacing_;
};

}  // namespace zorb::imagegen
