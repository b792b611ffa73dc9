/*
 * Lays out cells in shared column and row tracks. Grid flattens its rows into two lists matched by
 * index, one of placements and one of children, and hands them to a GridLayout. Sizing and placing
 * both call measure, which works out the tracks afresh each time; the cache argument is not used.
 */
#include "platform/ui/declarative/grid.h"

#include <algorithm>
#include <memory>
#include <numeric>

#include "platform/ui/declarative/node_impl.h"

namespace zorb::ui {

double GridLayout::Tracks::width() const { return std::accumulate(columns.begin(), columns.end(), 0.0); }

// Rows of 20 and 30 with a spacing of 8 give 58. The check for no rows keeps the unsigned size() -
// 1 from wrapping round.
double GridLayout::Tracks::height(double spacing) const {
  if (rows.empty()) return 0;
  return std::accumulate(rows.begin(), rows.end(), 0.0) + spacing * static_cast<double>(rows.size() - 1);
}

// The order matters: natural widths settle the columns, spare width is then shared out, and only
// then are heights asked for, as a child's height may depend on its final width.
GridLayout::Tracks GridLayout::measure(std::optional<double> width, std::vector<LayoutSubview>& subviews) const {
  Tracks t;
  int columnCount = 0;
  for (const Placement& p : placements_) {
    if (p.columnSpan > 0) columnCount = std::max(columnCount, p.column + p.columnSpan);
  }
  t.columns.assign(static_cast<std::size_t>(columnCount), 0.0);
  t.rows.assign(static_cast<std::size_t>(rowCount_), 0.0);
  // Only indexes present in both lists are used, should their lengths differ.
  const std::size_t n = std::min(subviews.size(), placements_.size());
  std::vector<Size> natural(n);
  for (std::size_t i = 0; i < n; ++i) natural[i] = subviews[i].sizeThatFits(ProposedSize{});
  // Includes the gaps inside the span: columns of 50 and 30 with a spacing of 8 give 88.
  auto spanWidth = [&](const Placement& p) {
    double w = 0;
    for (int c = p.column; c < p.column + p.columnSpan; ++c) w += t.columns[static_cast<std::size_t>(c)];
    return w + options_.horizontalSpacing * (p.columnSpan - 1);
  };
  // Single columns first, then spans widen their last column when needed.
  for (std::size_t i = 0; i < n; ++i) {
    const Placement& p = placements_[i];
    if (p.columnSpan == 1) {
      double& c = t.columns[static_cast<std::size_t>(p.column)];
      c = std::max(c, natural[i].width);
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    const Placement& p = placements_[i];
    if (p.columnSpan > 1) {
      // A span that needs 100 over those 88 adds 12 to its last column. Spans run in child order,
      // so a later one counts the widening done by earlier ones.
      const double missing = natural[i].width - spanWidth(p);
      if (missing > 0) t.columns[static_cast<std::size_t>(p.column + p.columnSpan - 1)] += missing;
    }
  }
  const double spacing = options_.horizontalSpacing * std::max(0, columnCount - 1);
  if (width && columnCount > 0) {
    // Offered 200 for columns of 50 and 30 with one gap of 8, the extra is 112 and each column
    // gains 56. A negative extra is ignored, so the grid can end up wider than the offer.
    const double extra = *width - t.width() - spacing;
    if (extra > 0) {
      for (double& c : t.columns) c += extra / columnCount;
    }
  }
  const double total = t.width() + spacing;
  for (std::size_t i = 0; i < n; ++i) {
    const Placement& p = placements_[i];
    // Full-width entries never widen a column, but their height at the total width still counts
    // towards their row.
    const double w = p.columnSpan > 0 ? spanWidth(p) : total;
    const Size s = subviews[i].sizeThatFits(ProposedSize{w, std::nullopt});
    double& r = t.rows[static_cast<std::size_t>(p.row)];
    r = std::max(r, s.height);
  }
  return t;
}

Size GridLayout::sizeThatFits(const ProposedSize& proposal, std::vector<LayoutSubview>& subviews, std::any&) {
  Tracks t = measure(proposal.width, subviews);
  const double columns = static_cast<double>(t.columns.size());
  const double width = t.width() + options_.horizontalSpacing * std::max(0.0, columns - 1);
  return {width, t.height(options_.verticalSpacing)};
}

void GridLayout::placeSubviews(const Rect& bounds, const ProposedSize&, std::vector<LayoutSubview>& subviews,
                               std::any&) {
  Tracks t = measure(bounds.size.width, subviews);
  // One entry more than there are columns, each a column's start: from 0, widths 50 and 30 with
  // spacing 8 give 0, 58, 96. A span's right edge is the entry after its last column less one
  // spacing, here 88.
  std::vector<double> columnX(t.columns.size() + 1, bounds.minX());
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    columnX[c + 1] = columnX[c] + t.columns[c] + options_.horizontalSpacing;
  }
  std::vector<double> rowY(t.rows.size() + 1, bounds.minY());
  for (std::size_t r = 0; r < t.rows.size(); ++r) rowY[r + 1] = rowY[r] + t.rows[r] + options_.verticalSpacing;
  const double fullWidth = t.columns.empty() ? bounds.size.width : columnX.back() - options_.horizontalSpacing - bounds.minX();
  const std::size_t n = std::min(subviews.size(), placements_.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Placement& p = placements_[i];
    const auto row = static_cast<std::size_t>(p.row);
    double x = bounds.minX(), w = fullWidth;
    if (p.columnSpan > 0) {
      const auto first = static_cast<std::size_t>(p.column);
      const auto last = static_cast<std::size_t>(p.column + p.columnSpan);
      x = columnX[first];
      w = columnX[last] - options_.horizontalSpacing - x;
    }
    const double h = t.rows[row];
    // The same anchor picks the point in the cell's area and the point of the child put there: a
    // centre anchor in an area starting at 58 and 30 wide gives x = 73.
    subviews[i].place({x + p.anchor.x * w, rowY[row] + p.anchor.y * h}, p.anchor, ProposedSize{w, h});
  }
}

namespace nodes {

Node Grid(GridOptions options, std::vector<GridRow> rows) {
  std::vector<GridLayout::Placement> placements;
  std::vector<Node> children;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r);
    if (rows[r].spanning) {
      placements.push_back({row, 0, 0, UnitPoint::center()});
      children.push_back(*rows[r].spanning);
      continue;
    }
    // The background comes before the row's cells in child order and, being full width, also takes
    // part in the row's height.
    if (rows[r].background) {
      placements.push_back({row, 0, 0, UnitPoint::center()});
      children.push_back(*rows[r].background);
    }
    int column = 0;
    for (GridCell& cell : rows[r].cells) {
      // Spans below 1 count as 1, since 0 would mark the placement as full width.
      const int span = std::max(1, cell.columnSpan);
      placements.push_back({row, column, span, cell.anchor});
      children.push_back(std::move(cell.content));
      column += span;
    }
  }
  // A row without cells still counts: its height is 0, but the spacing around it remains.
  auto layout = std::make_shared<GridLayout>(options, std::move(placements), static_cast<int>(rows.size()));
  return LayoutNode(std::move(layout), std::move(children));
}

}  // namespace nodes

}  // namespace zorb::ui
