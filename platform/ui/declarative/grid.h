// Grid: a two-dimensional grid of cells in rows and columns. A column is as
// wide as its widest single-column cell, a row as tall as its tallest cell;
// a cell may span several columns (widening the last of them when it needs
// more), and is placed in its area by an anchor point (leading-centre,
// trailing-centre, ...). A full-width row (a divider, say) spans every
// column. When the grid is offered more width than its columns need, the
// extra is shared equally among the columns; it never squeezes below them.
//
// Declarative node; built on the main loop.
//
//   Node g = Grid({.horizontalSpacing = 0, .verticalSpacing = 0}, {
//       GridRow{{{Text("Team"), 2, UnitPoint::leading()}, {Text("W")}}},
//       GridRow::fullWidth(Divider()),
//       GridRow{{{Text("1")}, {Text("Celtics"), 1, UnitPoint::leading()}, {Text("60")}}}});
#pragma once

#include <any>
#include <optional>
#include <vector>

#include "platform/ui/core/rect.h"
#include "platform/ui/core/size.h"
#include "platform/ui/core/unit_point.h"
#include "platform/ui/declarative/node.h"

namespace zorb::ui {

struct GridCell {
  Node content;
  int columnSpan = 1;
  UnitPoint anchor = UnitPoint::center();
};

struct GridRow {
  std::vector<GridCell> cells;
  // A row of one view across every column; `cells` is then unused.
  std::optional<Node> spanning;
  // Drawn behind the row's cells across every column.
  std::optional<Node> background;
  static GridRow fullWidth(Node content) { return {{}, std::move(content), std::nullopt}; }
};

struct GridOptions {
  double horizontalSpacing = 8;
  double verticalSpacing = 8;
};

// The layout behind Grid: one entry per child, in the order of the
// children, saying where it sits.
class GridLayout : public CustomLayout {
 public:
  struct Placement {
    int row = 0;
    int column = 0;      // ignored for a full-width row
    int columnSpan = 1;  // 0: the whole width
    UnitPoint anchor = UnitPoint::center();
  };
  GridLayout(GridOptions options, std::vector<Placement> placements, int rowCount)
      : options_(options), placements_(std::move(placements)), rowCount_(rowCount) {}

  Size sizeThatFits(const ProposedSize& proposal, std::vector<LayoutSubview>& subviews, std::any& cache) override;
  void placeSubviews(const Rect& bounds, const ProposedSize& proposal, std::vector<LayoutSubview>& subviews,
                     std::any& cache) override;

  // Column widths and row heights for an offered width (none: natural).
  struct Tracks {
    std::vector<double> columns;
    std::vector<double> rows;
    double width() const;
    double height(double spacing) const;
  };
  Tracks measure(std::optional<double> width, std::vector<LayoutSubview>& subviews) const;

 private:
  GridOptions options_;
  std::vector<Placement> placements_;
  int rowCount_;
};

namespace nodes {
Node Grid(GridOptions options, std::vector<GridRow> rows);
}  // namespace nodes

}  // namespace zorb::ui
