// ExpandableRowsView: a long list of card rows shown as a short window that
// fades out under a "Show more" button; the button reveals every row and a
// "Show less" button under the full list brings the window back. The window
// centres on a highlighted row when there is one. The view does not own the
// rows: it hands the caller's builder the half-open range of rows to draw
// (none: all of them).
//
// Collapsible only when `initialVisibleRowsCount` is given and smaller than
// `count`. Button height and fade 44, rows 12 apart, the cleared capsule
// behind "Show more" 120 wide (all scaled with the text size).
//
// Declarative node; built and run on the main loop.
//
//   Node rows = ExpandableRowsView(10, 3, std::nullopt, [&](std::optional<RowRange> r) { return rowsIn(r); });
#pragma once

#include <functional>
#include <optional>

#include "platform/ui/declarative/node.h"

namespace zorb::cards {

inline constexpr double kExpandButtonHeight = 44;
inline constexpr double kExpandRowsSpacing = 12;
inline constexpr double kExpandButtonBlurWidth = 120;

struct RowRange {
  int lower = 0;
  int upper = 0;  // exclusive
  friend bool operator==(const RowRange&, const RowRange&) = default;
};

// The rows shown while collapsed: `visible` rows around `highlighted`
// (starting at row 0 without one), clamped into 0..<count.
RowRange collapsedWindow(int count, int visible, std::optional<int> highlighted);

// `startExpanded` starts a collapsible view expanded (for previews).
ui::Node ExpandableRowsView(int count, std::optional<int> initialVisibleRowsCount, std::optional<int> highlightedRow,
                            std::function<ui::Node(std::optional<RowRange>)> content, bool startExpanded = false);

// The "Show more" (shouldExpand) or "Show less" button, filling its frame.
ui::Node ExpandButton(bool shouldExpand, std::function<void()> action);

}  // namespace zorb::cards
