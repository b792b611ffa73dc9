// ChartView: an answer card's line chart (ChartData) with selection: a drag
// or tap picks the nearest point under the finger, a vertical rule marks it
// and ChartOverlayView shows each series' value there. Points are placed by
// index, so gaps between x values take no room. The selection stays after
// the finger lifts and is cleared when the view comes on screen again.
//
// ChartOverlayView: the tooltip, one row per intersection (colour dot,
// title, value, secondary value in parentheses) and the x value last; 4
// points right of the rule, flipped to its left when it would run past the
// plot's right edge.
//
// Declarative nodes; built and run on the main loop.
//
//   Node chart = ChartView(data).frame(std::nullopt, 220);
#pragma once

#include <optional>
#include <vector>

#include "app/cards/chart_data.h"
#include "platform/ui/declarative/chart.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

// The colours of the chart (light, dark).
ui::Color chartSecondaryText();
ui::Color chartSelectionRule();
ui::Color chartTooltipBackground();
ui::Color chartGridLine();

// The centre x of a tooltip `width` wide for a rule at `anchor`.
double tooltipCenterX(double anchor, double width, const ui::Rect& plotFrame);

ui::Node ChartOverlayView(const ui::ChartProxy& proxy, std::optional<int> xIndex, const ChartData& data,
                          const std::vector<ChartIntersection>& intersections,
                          const foundation::FormatLocale& locale = foundation::FormatLocale::current());

// `initialSelection` starts the view selected at that index (for previews
// and pictures); a real chart starts without one.
ui::Node ChartView(ChartData data, foundation::FormatLocale locale = foundation::FormatLocale::current(),
                   std::optional<int> initialSelection = std::nullopt);

}  // namespace zorb::cards
