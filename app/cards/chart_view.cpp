/*
 * Builds the line chart as a node whose selection lives in two pieces of component state, the
 * selected index and its rows. ChartView reads both while it fills a ChartSpec with lines, rule,
 * axis labels and overlay; the touch handler writes both through selectIndex. The overlay closure
 * hands the same selection to ChartOverlayView, which formats the rows and places the tooltip from
 * its own measured size. Along x the chart works in point positions, and the axis label closure
 * turns a position back into the x value to show.
 */
#include "app/cards/chart_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/ui/dynamic_colors.h"
#include "app/ui/view_utilities.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

using namespace ui::nodes;

ui::Color chartSecondaryText() { return appui::dynamicColor(0x494643, 0xB6B9BC); }
ui::Color chartSelectionRule() { return appui::dynamicColor(0x494643, 0xB6B9BC); }
ui::Color chartTooltipBackground() { return appui::dynamicColor(0xFFFFFF, 0x000000); }
ui::Color chartGridLine() { return ui::Color::system(ui::SystemColor::label).opacity(0.05); }

// With a plot from 0 to 200 and a width of 80, a rule at 100 gives a right edge of 184, so the
// centre is 144. A rule at 150 would reach 234, so the tooltip flips and its centre is 106.
double tooltipCenterX(double anchor, double width, const ui::Rect& plotFrame) {
  if (anchor + 4 + width <= plotFrame.minX() + plotFrame.width()) return anchor + 4 + width * 0.5;
  return anchor - 4 - width * 0.5;
}

ui::Node ChartOverlayView(const ui::ChartProxy& proxy, std::optional<int> xIndex, const ChartData& data,
                          const std::vector<ChartIntersection>& intersections, const foundation::FormatLocale& locale) {
  // The rows must not be empty, since the last tooltip line reads intersections[0].
  if (!xIndex || intersections.empty()) return EmptyNode();
  return Component([proxy, xIndex, data, intersections, locale](ui::BuildContext& ctx) {
    // The tooltip's last measured size; its width places it beside the rule.
    auto contentSize = ctx.state<ui::Size>(ui::Size{});
    const ui::Color primary = ui::Color::system(ui::SystemColor::label);
    std::vector<ui::Node> lines;
    for (const ChartIntersection& i : intersections) {
      std::vector<ui::Node> parts{Circle().fill(i.chartColor).frame(6, 6),
                                  Text(i.title).font(ui::Font::boldSystemFont(11)).foregroundColor(primary),
                                  Rectangle().fill(ui::Color::clear()).frame(4, 1),
                                  Text(chartText(chartDataFormat(i.yValue, data.yValueFormat, {}, {}, locale), locale))
                                      .font(ui::Font::systemFont(11))
                                      .foregroundColor(primary)};
      // The secondary value needs its own format as well; without one, or when its text comes out
      // empty, the parentheses are left out too.
      if (i.secondaryYValue && data.secondaryYValueFormat) {
        const std::string secondary =
            chartText(chartDataFormat(*i.secondaryYValue, *data.secondaryYValueFormat, {}, {}, locale), locale);
        if (!secondary.empty()) {
          parts.push_back(Text("(" + secondary + ")").font(ui::Font::systemFont(11)).foregroundColor(primary));
        }
      }
      lines.push_back(HStack({.alignment = ui::VerticalAlignment::center, .spacing = 2}, std::move(parts)).id(i.title));
    }
    // No bounds are passed, so a date appears here in its full form, unlike the axis labels, which
    // shorten it to suit the span.
    lines.push_back(Text(chartText(chartDataFormat(intersections[0].xValue, data.xValueFormat, {}, {}, locale), locale))
                        .font(ui::Font::systemFont(11))
                        .foregroundColor(chartSecondaryText()));
    ui::Node tooltip = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 2}, std::move(lines))
                           .padding(4)
                           .background(chartTooltipBackground())
                           .clipShape({ui::ShapeKind::roundedRectangle, 8, true})
                           .fixedSize()
                           .accessibilityIdentifier("chart-tooltip");
    // Writes the state on a real change only; setting an equal size on each measurement would ask
    // for another build for nothing.
    tooltip = appui::readContentSize(tooltip, [contentSize](ui::Size s) {
      if (contentSize.get() != s) contentSize.set(s);
    });
    const ui::Rect plot = proxy.plotFrame;
    // positionForX counts from the plot's left edge, so the plot's own offset is added to get
    // overlay coordinates. The touch handler subtracts the same offset.
    const double anchor = plot.minX() + proxy.positionForX(*xIndex);
    const double w = contentSize.get().width;
    const double centerX = tooltipCenterX(anchor, w, plot);
    // Placed by its centre (half the plot's height down): the top-leading
    // corner from the centre and the measured size.
    const double top = plot.minY() + plot.height() * 0.5 - contentSize.get().height * 0.5;
    // Offsets count from the top-leading corner, hence the alignment and the step from centre to
    // left edge: centre 106 and width 80 give 66, so the right edge is at 146, 4 left of a rule at
    // 150.
    return ZStack(ui::Alignment::topLeading(), {tooltip.offset(centerX - w * 0.5, top)})
        .frame(std::nullopt, std::nullopt, 1e300, std::nullopt, std::nullopt, 1e300, ui::Alignment::topLeading());
  });
}

ui::Node ChartView(ChartData data, foundation::FormatLocale locale, std::optional<int> initialSelection) {
  return Component([data = std::move(data), locale = std::move(locale), initialSelection](ui::BuildContext& ctx) {
    // Without an initial selection this yields no index and no rows, which is the unselected
    // state.
    const ChartSelection first = selectIndex(data, initialSelection);
    auto dragXIndex = ctx.state<std::optional<int>>(first.dragXIndex);
    auto intersections = ctx.state<std::vector<ChartIntersection>>(first.intersections);

    ui::ChartSpec spec;
    const auto [lo, hi] = data.xDomain();
    spec.xDomain = {static_cast<double>(lo), static_cast<double>(hi)};
    spec.yDomain = {data.yAxisData.lower, data.yAxisData.upper};
    for (const ChartSeries& s : data.seriesList) {
      if (!data.isDrawn(s)) continue;
      ui::ChartLineMark line{{}, s.chartColor, 2};
      // Both limits apply: valueCount may cut a series short, and it starts at 0, so a series that
      // leaves it unset gets a line without points. The x of a point is its position, matching the
      // domain above.
      for (std::size_t i = 0; i < s.valueCount && i < s.yValues.size(); ++i) {
        line.points.push_back({static_cast<double>(i), s.yValues[i]});
      }
      spec.lines.push_back(std::move(line));
    }
    // Both parts are checked because selectIndex may keep an old index while returning no rows;
    // then neither rule nor tooltip is shown.
    if (dragXIndex.get() && !intersections.get().empty()) {
      spec.rule = ui::ChartRuleMark{static_cast<double>(*dragXIndex.get()), chartSelectionRule(), 1};
    }
    const ui::Color labelColor = chartSecondaryText();
    const ui::Font caption = ui::Font::preferred(ui::TextStyle::caption1);
    spec.xAxis.labelColor = labelColor;
    spec.xAxis.font = caption;
    spec.xAxis.automaticCount = 4;
    spec.xAxis.label = [data, locale](double v) -> std::string {
      // Automatic ticks may fall between points. A tick at 1.5 has no x value and gets an empty
      // label; one at 2 gets the label of the third point.
      if (data.seriesList.empty() || std::floor(v) != v) return {};
      const auto& xs = data.seriesList[0].xValues;
      const auto i = static_cast<long>(v);
      if (i < 0 || static_cast<std::size_t>(i) >= xs.size()) return {};
      // The first and last x values set the span, so the labels share one date form: 30 days
      // apart, they read as month and day.
      return chartText(chartDataFormat(xs[static_cast<std::size_t>(i)], data.xValueFormat, xs.front(), xs.back(), locale),
                       locale);
    };
    spec.yAxis.values = data.yAxisData.values;
    spec.yAxis.gridLines = true;
    spec.yAxis.gridColor = chartGridLine();
    spec.yAxis.labelColor = labelColor;
    spec.yAxis.font = caption;
    const bool automatic = !data.yAxisData.values;
    spec.yAxis.label = [data, locale, automatic](double v) {
      std::optional<ChartValue> lower, upper;
      if (automatic) {
        lower = data.yAxisData.lower;
        upper = data.yAxisData.upper;
      }
      return chartText(chartDataFormat(v, data.yValueFormat, lower, upper, locale), locale);
    };
    const std::optional<int> selected = dragXIndex.get();
    const std::vector<ChartIntersection> rows = intersections.get();
    spec.overlay = [selected, data, rows, locale](const ui::ChartProxy& proxy) {
      return ChartOverlayView(proxy, selected, data, rows, locale);
    };
    spec.onTouch = [data, dragXIndex, intersections](const ui::ChartProxy& proxy, ui::Point location) {
      // Clamping lets a finger that slides past either side of the plot keep selecting at that
      // edge.
      const double relX = std::clamp(location.x - proxy.plotFrame.minX(), 0.0, proxy.plotFrame.width());
      const double x = proxy.xValueAt(relX);
      // Rounds to the closest position, so 2.6 selects index 3. A non-finite x has no meaningful
      // rounding and is passed on as no index.
      const std::optional<int> index = std::isfinite(x) ? std::optional<int>(static_cast<int>(std::lround(x))) : std::nullopt;
      ChartSelection s = selectIndex(data, index, dragXIndex.get());
      dragXIndex.set(s.dragXIndex);
      intersections.set(std::move(s.intersections));
    };
    // A preset selection has to survive the first appearance, so the clearing is skipped for it.
    return ui::nodes::Chart(std::move(spec)).onAppear([dragXIndex, intersections, initialSelection] {
      if (initialSelection) return;
      dragXIndex.set(std::nullopt);
      intersections.set({});
    });
  });
}

}  // namespace zorb::cards
