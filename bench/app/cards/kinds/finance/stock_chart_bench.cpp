// One evaluation's chart work on a comparison card of three entities: the
// series of the selected duration and its exactly computed value axis, as
// the chart does on every evaluation.
//
// Goal, read as a ratio of one run:
// - BM_ComparisonChartData/100 against /1000 (10x the points): at most 12x.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "app/cards/kinds/finance/stock_chart_view.h"

namespace zorb::cards {
namespace {

std::vector<StockChartEntity> entities(int points) {
  std::vector<StockChartEntity> out;
  for (int e = 0; e < 3; ++e) {
    StockChartEntity entity;
    entity.symbol = "S" + std::to_string(e);
    StockDurationData prices{"1D", {}, std::nullopt};
    StockDurationData percents{"1D", {}, std::nullopt};
    for (int i = 0; i < points; ++i) {
      char price[32], percent[32];
      std::snprintf(price, sizeof price, "%d.%02d", 100 + (i * 7 + e * 13) % 50, (i * 37) % 100);
      std::snprintf(percent, sizeof percent, "%d.%02d", (i * 3 + e) % 9 - 4, (i * 61) % 100);
      const models::Date at = models::Date::fromUnixSeconds(1714550400.0 + 60.0 * i);
      prices.dataPoints.push_back({std::to_string(i), at, 0, foundation::Decimal::parse(price).value()});
      percents.dataPoints.push_back({std::to_string(i), at, 0, foundation::Decimal::parse(percent).value()});
    }
    entity.priceData = {prices};
    entity.percentData = {percents};
    out.push_back(std::move(entity));
  }
  return out;
}

void BM_ComparisonChartData(benchmark::State& state) {
  const std::vector<StockChartEntity> list = entities(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(stockChartData(list, 0, StockValueDisplayFormat::percentage(),
                                            StockValueDisplayFormat::currency("USD")));
  }
}
BENCHMARK(BM_ComparisonChartData)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zorb::cards
BENCHMARK_MAIN();
