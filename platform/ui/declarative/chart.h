// Chart: a line chart drawn from declarative shapes: line marks by series,
// a vertical rule mark, linear x and y scales over given domains, axes with
// labels (and optional grid lines) at listed or automatic ("nice") values,
// an overlay built from the chart's handle, and touches reported with the
// handle. The y axis labels sit in a leading gutter, the x labels in a
// bottom gutter; the rest is the plot area.
//
// ChartProxy is the handle: the plot frame in the chart's coordinates, the
// position of an x value and the x value at a position.
//
// Declarative node; built and run on the main loop.
//
//   ChartSpec spec{.xDomain = {0, 9}, .yDomain = {0, 100}};
//   spec.lines.push_back({points, Color::system(SystemColor::systemBlue)});
//   Node chart = Chart(spec).frame(std::nullopt, 200);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/core/color.h"
#include "platform/ui/core/font.h"
#include "platform/ui/core/point.h"
#include "platform/ui/core/rect.h"
#include "platform/ui/declarative/node.h"

namespace zorb::ui {

struct ChartProxy {
  Rect plotFrame;
  std::pair<double, double> xDomain{0, 1};
  std::pair<double, double> yDomain{0, 1};
  // Positions relative to the plot frame's origin.
  double positionForX(double x) const;
  double positionForY(double y) const;
  // The x value at a position relative to the plot frame's origin.
  double xValueAt(double position) const;
};

struct ChartLineMark {
  std::vector<Point> points;  // (x, y) in domain values, drawn in order
  Color color;
  double lineWidth = 2;
};

struct ChartRuleMark {
  double x = 0;
  Color color;
  double lineWidth = 1;
};

struct ChartAxis {
  // Marks at these values; none: automatic nice values.
  std::optional<std::vector<double>> values;
  int automaticCount = 5;
  // The label of a mark; an empty text draws none.
  std::function<std::string(double)> label;
  bool gridLines = false;
  Color gridColor = Color::gray(0, 0.05);
  Color labelColor = Color::gray(0.5);
  Font font = Font::systemFont(11);
};

struct ChartSpec {
  std::pair<double, double> xDomain{0, 1};
  std::pair<double, double> yDomain{0, 1};
  std::vector<ChartLineMark> lines;
  std::optional<ChartRuleMark> rule;
  ChartAxis xAxis;
  ChartAxis yAxis;
  // The least width of the y labels' gutter; a chart widens it to its
  // widest y label and 6 points of spacing, so no label is cut short.
  double yAxisWidth = 52;
  double xAxisHeight = 20;
  std::function<Node(const ChartProxy&)> overlay;
  // A touch in the chart's coordinates: where a finger lands and on every
  // move of a drag (so a tap reports once).
  std::function<void(const ChartProxy&, Point)> onTouch;
};

// Round values ("nice" steps of 1, 2, 2.5 or 5 times a power of ten) from
// the first at or above `lower` to the last at or below `upper`.
std::vector<double> niceTicks(double lower, double upper, int desiredCount);

// The handle of a chart laid out at `size`.
ChartProxy chartProxy(const ChartSpec& spec, Size size);

namespace nodes {
Node Chart(ChartSpec spec);
}  // namespace nodes

}  // namespace zorb::ui
