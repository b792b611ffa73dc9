// The chart's axes: x labels sit centred on their marks, pulled inward at
// the chart's edges so none is cut.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "platform/ui/declarative/chart.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/views/label.h"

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

}  // namespace
}  // namespace zorb::ui
