#include "platform/ui/declarative/chart.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/drawing/graphics_context.h"
#include "platform/ui/drawing/path.h"
#include "platform/ui/views/text_measuring.h"

namespace zorb::ui {

namespace {

double span(const std::pair<double, double>& d) { return d.second - d.first; }

}  // namespace

double ChartProxy::positionForX(double x) const {
  return span(xDomain) == 0 ? 0 : (x - xDomain.first) / span(xDomain) * plotFrame.width();
}

double ChartProxy::positionForY(double y) const {
  return span(yDomain) == 0 ? plotFrame.height()
                            : plotFrame.height() - (y - yDomain.first) / span(yDomain) * plotFrame.height();
}

double ChartProxy::xValueAt(double position) const {
  if (plotFrame.width() <= 0) return xDomain.first;
  return xDomain.first + position / plotFrame.width() * span(xDomain);
}

std::vector<double> niceTicks(double lower, double upper, int desiredCount) {
  std::vector<double> ticks;
  if (!(upper > lower) || desiredCount < 1 || !std::isfinite(lower) || !std::isfinite(upper)) {
    if (std::isfinite(lower)) ticks.push_back(lower);
    return ticks;
  }
  const double rough = (upper - lower) / desiredCount;
  const double magnitude = std::pow(10.0, std::floor(std::log10(rough)));
  double step = magnitude * 10;
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (m * magnitude >= rough) {
      step = m * magnitude;
      break;
    }
  }
  const double first = std::ceil(lower / step - 1e-9) * step;
  for (double v = first; v <= upper + step * 1e-9; v += step) ticks.push_back(std::fabs(v) < step * 1e-9 ? 0 : v);
  return ticks;
}

ChartProxy chartProxy(const ChartSpec& spec, Size size) {
  ChartProxy p;
  p.plotFrame = {spec.yAxisWidth, 0, std::max(0.0, size.width - spec.yAxisWidth),
                 std::max(0.0, size.height - spec.xAxisHeight)};
  p.xDomain = spec.xDomain;
  p.yDomain = spec.yDomain;
  return p;
}

namespace nodes {

namespace {

std::vector<double> axisValues(const ChartAxis& axis, const std::pair<double, double>& domain) {
  if (axis.values) return *axis.values;
  return niceTicks(domain.first, domain.second, axis.automaticCount);
}

// A view placed with its top-leading corner at (x, y) in a top-leading ZStack.
Node at(Node content, double x, double y) { return content.offset(x, y); }

// The x axis labels: each centred on its mark, but pulled inward where that
// would run past the plot's leading or trailing edge, so the first and
// last labels show whole and stay clear of the y labels.
class AxisLabelRow final : public CustomLayout {
 public:
  AxisLabelRow(std::vector<double> centres, double height) : centres_(std::move(centres)), height_(height) {}
  Size sizeThatFits(const ProposedSize& proposal, std::vector<LayoutSubview>&, std::any&) override {
    return {proposal.width.value_or(0), height_};
  }
  void placeSubviews(const Rect& bounds, const ProposedSize&, std::vector<LayoutSubview>& subviews,
                     std::any&) override {
    for (std::size_t i = 0; i < subviews.size() && i < centres_.size(); ++i) {
      const Size s = subviews[i].sizeThatFits({std::nullopt, std::nullopt});
      const double x = std::max(bounds.minX(), std::min(bounds.minX() + centres_[i] - s.width / 2, bounds.maxX() - s.width));
      subviews[i].place({x, bounds.minY() + (height_ - s.height) / 2}, UnitPoint::topLeading(),
                        {std::nullopt, std::nullopt});
    }
  }

 private:
  std::vector<double> centres_;
  double height_;
};

// The y labels' gutter: at least the spec's width, and wide enough for
// the widest label and 6 points before the plot, as a chart sizes its
// leading axis to its labels rather than cutting them short.
double yAxisWidthFor(const ChartSpec& spec, const TextMeasurer& measurer) {
  double width = spec.yAxisWidth;
  if (!spec.yAxis.label) return width;
  for (double v : axisValues(spec.yAxis, spec.yDomain)) {
    const std::string text = spec.yAxis.label(v);
    if (!text.empty()) width = std::max(width, std::ceil(measurer.size(text, spec.yAxis.font).width) + 6);
  }
  return width;
}

}  // namespace

Node Chart(ChartSpec given) {
  return GeometryReader([given = std::move(given)](const GeometryProxy& geometry) {
    ChartSpec spec = given;
    spec.yAxisWidth = yAxisWidthFor(given, measurerFor(geometry.view));
    const ChartProxy proxy = chartProxy(spec, geometry.size);
    const Rect plot = proxy.plotFrame;
    std::vector<Node> layers;
    // Grid lines and y labels, each label centred on its line but kept
    // within the plot's height, so the lowest stays clear of the x labels.
    for (double v : axisValues(spec.yAxis, spec.yDomain)) {
      if (v < std::min(spec.yDomain.first, spec.yDomain.second) || v > std::max(spec.yDomain.first, spec.yDomain.second)) {
        continue;
      }
      const double y = plot.minY() + proxy.positionForY(v);
      if (spec.yAxis.gridLines) {
        layers.push_back(at(Rectangle().fill(spec.yAxis.gridColor).frame(plot.width(), 1), plot.minX(), y - 0.5));
      }
      const std::string text = spec.yAxis.label ? spec.yAxis.label(v) : std::string();
      if (!text.empty()) {
        layers.push_back(at(Text(text)
                                .font(spec.yAxis.font)
                                .foregroundColor(spec.yAxis.labelColor)
                                .lineLimit(1)
                                .frame(spec.yAxisWidth - 6, 14, Alignment::trailing()),
                            0, std::clamp(y - 7, plot.minY(), std::max(plot.minY(), plot.maxY() - 14))));
      }
    }
    // X labels, in a row under the plot: the y labels' gutter is left to
    // them, so the first x label never runs under the lowest y label.
    std::vector<double> centres;
    std::vector<Node> labels;
    for (double v : axisValues(spec.xAxis, spec.xDomain)) {
      const std::string text = spec.xAxis.label ? spec.xAxis.label(v) : std::string();
      if (text.empty()) continue;
      centres.push_back(proxy.positionForX(v));
      labels.push_back(Text(text).font(spec.xAxis.font).foregroundColor(spec.xAxis.labelColor).lineLimit(1).fixedSize());
    }
    if (!labels.empty()) {
      constexpr double kLabelHeight = 14;
      layers.push_back(at(LayoutNode(std::make_shared<AxisLabelRow>(std::move(centres), kLabelHeight), std::move(labels))
                              .frame(plot.width(), kLabelHeight),
                          plot.minX(), plot.maxY() + 3));
    }
    // Line marks.
    for (const ChartLineMark& line : spec.lines) {
      if (line.points.empty()) continue;
      auto path = std::make_shared<Path>();
      for (std::size_t i = 0; i < line.points.size(); ++i) {
        const Point p{plot.minX() + proxy.positionForX(line.points[i].x), plot.minY() + proxy.positionForY(line.points[i].y)};
        if (i == 0) {
          path->moveTo(p);
        } else {
          path->addLineTo(p);
        }
      }
      StrokeStyle style;
      style.lineWidth = line.lineWidth;
      style.lineCap = LineCap::round;
      style.lineJoin = LineJoin::round;
      layers.push_back(PathShape(path).stroke(line.color, style).frame(geometry.size.width, geometry.size.height));
    }
    // Rule mark.
    if (spec.rule) {
      const double x = plot.minX() + proxy.positionForX(spec.rule->x);
      layers.push_back(at(Rectangle().fill(spec.rule->color).frame(spec.rule->lineWidth, plot.height()),
                          x - spec.rule->lineWidth / 2, plot.minY()));
    }
    Node chart = ZStack(Alignment::topLeading(), std::move(layers))
                     .frame(geometry.size.width, geometry.size.height, Alignment::topLeading());
    if (spec.overlay) chart = chart.overlay(spec.overlay(proxy).frame(geometry.size.width, geometry.size.height));
    if (spec.onTouch) {
      auto touch = spec.onTouch;
      // A drag from no distance begins where the finger lands, so a tap
      // reports too; the end repeats the last change (its location is no
      // longer known once the finger has lifted).
      Gesture drag = Gesture::drag(0, [touch, proxy](const DragValue& v) { touch(proxy, v.location); });
      // A wheel over the chart scrolls what holds it; a finger or the
      // pointer's button scrubs.
      drag.followsWheel = false;
      chart = chart.overlay(Rectangle()
                                .fill(Color::clear())
                                .contentShape(ShapeSpec{})
                                .gesture(drag)
                                .frame(geometry.size.width, geometry.size.height));
    }
    return chart;
  });
}

}  // namespace nodes

}  // namespace zorb::ui
