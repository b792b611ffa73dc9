// The chart's axes: x labels sit centred on their marks, pulled inward at
// the plot's edges so none is cut or meets a y label; the y labels' gutter
// fits its labels.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "platform/ui/declarative/chart.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/label.h"
#include "platform/ui/views/text_measuring.h"

namespace zorb::ui {
namespace {

// Each label's frame in `top`'s coordinates, by its text.
void collectLabels(const View& v, const View& top, std::map<std::string, Rect>& out) {
  if (const auto* l = dynamic_cast<const Label*>(&v)) out[l->text()] = l->convert(l->bounds(), &top);
  for (const auto& s : v.subviews()) collectLabels(*s, top, out);
}

TEST(ChartTest, XLabelsAreCentredOnTheirMarksAndPulledInwardAtTheEdges) {
  ChartSpec spec{.xDomain = {0, 10}, .yDomain = {0, 1}};
  spec.lines.push_back({{{0, 0}, {10, 1}}, Color::black()});
  spec.xAxis.values = std::vector<double>{0, 5, 10};
  spec.xAxis.label = [](double v) { return v == 0 ? std::string("first label") : v == 5 ? "middle" : "last label"; };
  spec.yAxisWidth = 0;  // the first mark sits on the leading edge too
  auto host = std::make_shared<HostingView>(nodes::Chart(spec).frame(300, 200));
  host->setFrame({0, 0, 300, 200});
  host->layoutIfNeeded();
  std::map<std::string, Rect> labels;
  collectLabels(*host, *host, labels);
  ASSERT_EQ(labels.count("first label") + labels.count("middle") + labels.count("last label"), 3u);
  EXPECT_DOUBLE_EQ(labels["middle"].midX(), 150);
  EXPECT_DOUBLE_EQ(labels["first label"].minX(), 0);
  EXPECT_DOUBLE_EQ(labels["last label"].maxX(), 300);
  for (const auto& [text, frame] : labels) EXPECT_GE(frame.minY(), 180) << text << " sits in the bottom gutter";
}

// A finance card's day: the lowest y label sits on the plot's bottom line
// and the first x label on the plot's leading edge, where both axes meet.
TEST(ChartTest, TheLabelsOfTheTwoAxesStayClearOfEachOtherWhereTheAxesMeet) {
  ChartSpec spec{.xDomain = {0, 10}, .yDomain = {61000, 63000}};
  spec.lines.push_back({{{0, 61000}, {10, 63000}}, Color::black()});
  spec.xAxis.values = std::vector<double>{0, 10};
  spec.xAxis.label = [](double v) { return v == 0 ? std::string("12:00 AM") : "10:00 AM"; };
  spec.yAxis.values = std::vector<double>{61000, 62000, 63000};
  spec.yAxis.label = [](double v) { return "$ " + std::to_string(static_cast<int>(v)); };
  auto host = std::make_shared<HostingView>(nodes::Chart(spec).frame(300, 200));
  host->setFrame({0, 0, 300, 200});
  host->layoutIfNeeded();
  std::map<std::string, Rect> labels;
  collectLabels(*host, *host, labels);
  ASSERT_EQ(labels.size(), 5u);
  for (const char* y : {"$ 61000", "$ 62000", "$ 63000"}) {
    EXPECT_GE(labels[y].minY(), 0) << y << " stays within the plot";
    EXPECT_LE(labels[y].maxY(), 200 - spec.xAxisHeight) << y << " stays within the plot";
    for (const char* x : {"12:00 AM", "10:00 AM"}) {
      EXPECT_FALSE(labels[y].intersects(labels[x])) << y << " and " << x;
    }
  }
  EXPECT_GE(labels["12:00 AM"].minX(), labels["$ 61000"].maxX()) << "the first x label starts where the plot does";
  EXPECT_DOUBLE_EQ(labels["10:00 AM"].maxX(), 300);
}

TEST(ChartTest, TheYLabelsGutterWidensToItsWidestLabel) {
  ChartSpec spec{.xDomain = {0, 10}, .yDomain = {61000, 63000}};
  spec.lines.push_back({{{0, 61000}, {10, 63000}}, Color::black()});
  spec.yAxis.values = std::vector<double>{61000, 62000, 63000};
  spec.yAxis.label = [](double v) { return "$ " + std::to_string(static_cast<int>(v)) + ".00"; };
  auto host = std::make_shared<HostingView>(nodes::Chart(spec).frame(300, 200));
  host->setFrame({0, 0, 300, 200});
  host->layoutIfNeeded();
  std::map<std::string, Rect> labels;
  collectLabels(*host, *host, labels);
  const TextMeasurer& measurer = measurerFor(host.get());
  for (const char* text : {"$ 61000.00", "$ 62000.00", "$ 63000.00"}) {
    ASSERT_EQ(labels.count(text), 1u) << text << " shows whole";
    EXPECT_GE(labels[text].width(), measurer.size(text, spec.yAxis.font).width) << text;
    EXPECT_GE(labels[text].minX(), 0) << text;
  }
  // The labels end where the plot begins, past the least gutter.
  const double plotStart = std::ceil(measurer.size("$ 63000.00", spec.yAxis.font).width) + 6;
  EXPECT_GT(plotStart, spec.yAxisWidth) << "labels wider than the least gutter";
  for (const auto& [text, frame] : labels) EXPECT_LE(frame.maxX(), plotStart) << text;
}

}  // namespace
}  // namespace zorb::ui
