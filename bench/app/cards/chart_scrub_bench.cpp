// Scrubbing a comparison chart: each drag change selects the nearest points
// of two series and redraws the chart with its rule and tooltip. Measured
// with 200 and with 2,000 points per series in one run; the counter
// "ten_times_points_ratio" is the cost per drag change with ten times the
// points over the cost with the base count (the goal: at most 12).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "app/cards/chart_view.h"
#include "platform/ui/drawing/cairo_context.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::cards {
namespace {

using Steady = std::chrono::steady_clock;

ChartData comparison(int points) {
  ChartData data;
  data.xValueFormat = ChartValueFormat::date();
  data.yValueFormat = ChartValueFormat::percentage();
  data.yAxisData = {std::nullopt, -5, 5};
  for (int s = 0; s < 2; ++s) {
    ChartSeries series;
    series.title = s == 0 ? "AAPL" : "MSFT";
    series.chartColor = s == 0 ? ui::Color(0.2, 0.5, 1) : ui::Color(1, 0.5, 0.1);
    for (int i = 0; i < points; ++i) {
      series.xValues.push_back(models::Date::fromUnixSeconds(1714570200 + i * 60.0));
      series.yValues.push_back(3 * std::sin(i / 40.0 + s));
    }
    series.valueCount = series.yValues.size();
    data.seriesList.push_back(std::move(series));
  }
  return data;
}

// Seconds per drag change over `changes` changes across the plot.
double scrub(int points, int changes) {
  const foundation::FormatLocale english{"en_US", "UTC"};
  ui::TestApp app;
  app.setRoot(ChartView(comparison(points), english).frame(350, 220).accessibilityIdentifier("chart"));
  app.layout();
  const ui::Rect chart = app.frameInWindow(*app.find(ui::byId("chart")));
  ui::CairoContext canvas(390, 844, 1);
  const auto start = Steady::now();
  for (int i = 0; i < changes; ++i) {
    app.tap(ui::Point{chart.minX() + 52 + 298.0 * i / changes, chart.midY()});
    app.layout();
    ui::ViewRenderer::draw(app.window(), canvas);
  }
  return std::chrono::duration<double>(Steady::now() - start).count() / changes;
}

void BM_ChartScrub(benchmark::State& state) {
  double base = 0, ten = 0;
  for (auto _ : state) {
    base = scrub(200, 40);
    ten = scrub(2000, 40);
  }
  state.counters["base_ms_per_change"] = base * 1000;
  state.counters["ten_times_ms_per_change"] = ten * 1000;
  state.counters["ten_times_points_ratio"] = ten / base;
}
BENCHMARK(BM_ChartScrub)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zorb::cards

BENCHMARK_MAIN();
