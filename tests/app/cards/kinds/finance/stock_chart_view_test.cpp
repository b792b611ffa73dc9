// The stock chart's data: the value axis computed exactly (the worked
// bounds, the step choice at and past the candidates, negative values,
// the minimum span), the series drawn per format with their secondary
// prices, the offered durations, and entities that lack the selected
// duration. Then the duration and entity rows driven by taps.
#include "app/cards/kinds/finance/stock_chart_view.h"

#include <gtest/gtest.h>

#include "platform/ui/declarative/node_impl.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::cards {
namespace {

using foundation::Decimal;
using namespace ui::nodes;

// The text is parsed to a Decimal, so "182.35" reaches the axis code exact and not as a rounded
// double. The id comes from the same text, so equal values in one series share an id.
StockChartDataPoint point(double seconds, const char* value) {
  return {std::string("p") + value, models::Date::fromUnixSeconds(seconds), 0, Decimal::parse(value).value()};
}

// Points lie 60 seconds apart in the order given. An empty list yields a duration with a label and
// no points, which the view test uses for "5D".
StockDurationData duration(std::string label, std::vector<const char*> values) {
  StockDurationData d;
  d.durationLabel = std::move(label);
  for (std::size_t i = 0; i < values.size(); ++i) d.dataPoints.push_back(point(1714500000.0 + 60.0 * i, values[i]));
  return d;
}

// Both lists are read by the same duration index, so prices and percentages must list their
// durations in the same order. Leaving percents out gives an entity that holds prices alone.
StockChartEntity entity(std::string symbol, std::vector<StockDurationData> prices,
                        std::vector<StockDurationData> percents = {}) {
  StockChartEntity e;
  e.symbol = std::move(symbol);
  e.name = e.symbol;
  e.priceData = std::move(prices);
  e.percentData = std::move(percents);
  e.color = ui::Color::fromRGB24(0x006FD6);
  e.currentPrice = {Decimal::parse("1").value(), "USD"};
  return e;
}

TEST(StockChartDataTest, ValueAxisBoundsAndTicks) {
  struct Case {
    const char* name;
    StockValueDisplayFormat format;
    std::vector<const char*> values;
    std::vector<double> ticks;
    double lower, upper;
  };
  const auto usd = StockValueDisplayFormat::currency("USD");
  const auto pct = StockValueDisplayFormat::percentage();
  const Case cases[] = {
      {"prices 182.35 to 191.80", usd, {"182.35", "191.80", "185"}, {180, 185, 190, 195}, 180, 195},
      {"percentages -1.3 to 2.7", pct, {"-1.3", "2.7"}, {-2, -1, 0, 1, 2, 3}, -2, 3},
      {"a span of one step grows to three", usd, {"100", "101"}, {100, 101, 102, 103}, 100, 103},
      {"a single value", usd, {"50"}, {50, 51, 52, 53}, 50, 53},
      {"an equal candidate is enough: span 12 steps 3.0", pct, {"0", "12"}, {0, 3, 6, 9, 12}, 0, 12},
      {"span 13 steps 4.2", pct, {"0", "13"}, {0, 4.2, 8.4, 12.6, 16.8}, 0, 16.8},
      {"negative values round toward negative infinity", usd, {"-7.5", "2"}, {-10, -5, 0, 5}, -10, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StockDurationData d = duration("1D", c.values);
    std::vector<StockChartEntity> entities{c.format.kind == StockValueDisplayFormat::Kind::percentage
                                               ? entity("A", {}, {d})
                                               : entity("A", {d})};
    const StockValueAxis axis = stockValueAxis(entities, 0, c.format);
    EXPECT_DOUBLE_EQ(axis.lower, c.lower);
    EXPECT_DOUBLE_EQ(axis.upper, c.upper);
    ASSERT_EQ(axis.ticks.size(), c.ticks.size());
    // Multiples of 4.2 have no exact binary form, so 12.6 can differ in its last bits with the way
    // it is computed; hence the tolerance.
    for (std::size_t i = 0; i < c.ticks.size(); ++i) EXPECT_NEAR(axis.ticks[i], c.ticks[i], 1e-9) << i;
  }
}

// A quarter of 1,000,000 is above the largest candidate, so the step stays at 100,000 and the tick
// count grows with the span, to ten steps here. That growth is why the count needs a cap.
TEST(StockChartDataTest, StepsPastTheLastCandidateTakeTheLastAndHugeSpansStayBounded) {
  std::vector<StockChartEntity> entities{entity("A", {duration("1D", {"0", "1000000"})})};
  StockValueAxis axis = stockValueAxis(entities, 0, StockValueDisplayFormat::currency("USD"));
  EXPECT_DOUBLE_EQ(axis.upper, 1000000);
  ASSERT_GE(axis.ticks.size(), 2u);
  EXPECT_DOUBLE_EQ(axis.ticks[1] - axis.ticks[0], 100000) << "raw step 250,000 reaches no candidate";

  // Prices forty digits wide: the axis stops at its tick cap instead of
  // listing trillions of ticks.
  entities = {entity("A", {duration("1D", {"1", "9999999999999999999999999999999999999999"})})};
  axis = stockValueAxis(entities, 0, StockValueDisplayFormat::currency("USD"));
  EXPECT_EQ(axis.ticks.size(), kMaxStockAxisTicks);
}

TEST(StockChartDataTest, SeriesFollowTheFormatAndMissingDurationsDrawNothing) {
  const std::vector<StockChartEntity> entities{
      entity("AAA", {duration("1D", {"10", "11"}), duration("5D", {"9", "12", "13"})},
             {duration("1D", {"0", "0.1"}), duration("5D", {"-0.1", "0.2", "0.3"})}),
      // No "5D" at all: no line, no secondary prices, nothing on the axis.
      entity("BBB", {duration("1D", {"500"})}, {duration("1D", {"40"})}),
  };
  // Index 1 is "5D" for AAA and past the end of BBB's lists. The percentage format takes y values
  // from percentData, and the prices at the same index become the secondary values.
  ChartData pct = stockChartData(entities, 1, StockValueDisplayFormat::percentage(),
                                 StockValueDisplayFormat::currency("EUR"));
  ASSERT_EQ(pct.seriesList.size(), 2u);
  EXPECT_EQ(pct.seriesList[0].title, "AAA");
  EXPECT_EQ(pct.seriesList[0].yValues, (std::vector<double>{-0.1, 0.2, 0.3}));
  EXPECT_EQ(pct.seriesList[0].secondaryYValues, (std::vector<double>{9, 12, 13}));
  EXPECT_EQ(pct.seriesList[0].valueCount, 3u);
  // The entity without the duration keeps its slot as an empty series, so positions in seriesList
  // still match positions in entities.
  EXPECT_EQ(pct.seriesList[1].valueCount, 0u);
  EXPECT_TRUE(pct.seriesList[1].secondaryYValues.empty());
  // AAA's percentages end at 0.3 and BBB's one percentage is 40, so using BBB's "1D" in place of
  // the absent duration would break this bound.
  EXPECT_LT(pct.yAxisData.upper, 40) << "the entity without the duration widens nothing";
  EXPECT_EQ(pct.yValueFormat, ChartValueFormat::percentage());
  EXPECT_EQ(pct.secondaryYValueFormat, ChartValueFormat::currency("EUR"));

  ChartData usd = stockChartData(entities, 0, StockValueDisplayFormat::currency("USD"),
                                 StockValueDisplayFormat::percentage());
  EXPECT_EQ(usd.seriesList[1].yValues, (std::vector<double>{500}));
  EXPECT_TRUE(usd.seriesList[0].secondaryYValues.empty()) << "prices carry no secondary values";
  EXPECT_EQ(usd.yValueFormat, ChartValueFormat::currency("USD"));

  EXPECT_TRUE(stockChartData(entities, 7, StockValueDisplayFormat::currency("USD"), std::nullopt).yAxisData.values->empty());
  EXPECT_TRUE(stockChartDurationLabels({}, StockValueDisplayFormat::currency("USD")).empty());
}

TEST(StockChartViewTest, DurationButtonsKeepTheirPositionsAndEntityTogglesNarrowTheChart) {
  ui::TestApp app;
  auto index = std::make_shared<int>(0);
  auto list = std::make_shared<std::vector<StockChartEntity>>(std::vector<StockChartEntity>{
      entity("AAA", {duration("1D", {"1", "2"}), duration("5D", {}), duration("1M", {"3", "4"})}),
      entity("BBB", {duration("1D", {"5", "6"}), duration("5D", {}), duration("1M", {"7", "8"})})});
  app.setRoot(Component([index, list](ui::BuildContext& ctx) {
    // The bindings write plain shared memory outside the component's state. Each setter therefore
    // bumps this counter too, so the write counts as a state change and the view is built again.
    auto version = ctx.state<int>(0);
    ui::Binding<int> i([index] { return *index; }, [index, version](int v) {
      *index = v;
      version.set(version.get() + 1);
    });
    ui::Binding<std::vector<StockChartEntity>> e([list] { return *list; }, [list, version](std::vector<StockChartEntity> v) {
      *list = std::move(v);
      version.set(version.get() + 1);
    });
    return StockChartView(i, e, StockValueDisplayFormat::currency("USD"), std::nullopt);
  }));
  app.advance(0.1);
  EXPECT_NE(app.find(ui::byId("stock.duration.1D")), nullptr);
  EXPECT_EQ(app.find(ui::byId("stock.duration.5D")), nullptr) << "no points, no button";
  ui::View* month = app.find(ui::byId("stock.duration.1M"));
  ASSERT_NE(month, nullptr);
  ASSERT_TRUE(app.tap(*month));
  app.advance(0.5);
  // "1M" is the second button on screen but must write 2, because the index selects from the
  // entities' duration lists, where "5D" still holds place 1.
  EXPECT_EQ(*index, 2) << "the third label stands for index 2";
  // Looked up again because a rebuild may have replaced the view, leaving the earlier pointer
  // stale.
  month = app.find(ui::byId("stock.duration.1M"));
  ASSERT_TRUE(app.tap(*month));
  app.advance(0.5);
  EXPECT_EQ(*index, 2) << "tapping the selected duration keeps it";

  ui::View* bbb = app.find(ui::byId("stock.entity.BBB"));
  ASSERT_NE(bbb, nullptr);
  ASSERT_TRUE(app.tap(*bbb));
  app.advance(0.1);
  EXPECT_FALSE((*list)[0].isSelected);
  EXPECT_TRUE((*list)[1].isSelected);
  // A second tap clears BBB, so a list with nothing selected is a state the view has to accept.
  ASSERT_TRUE(app.tap(*app.find(ui::byId("stock.entity.BBB"))));
  app.advance(0.1);
  EXPECT_FALSE((*list)[1].isSelected);

  // One entity: no entity row.
  list->pop_back();
  ui::TestApp single;
  single.setRoot(StockChartView(ui::Binding<int>::constant(0), ui::Binding<std::vector<StockChartEntity>>::constant(*list),
                                StockValueDisplayFormat::currency("USD"), std::nullopt));
  single.advance(0.1);
  EXPECT_EQ(single.find(ui::byId("stock.entity.AAA")), nullptr);
  EXPECT_NE(single.find(ui::byId("stock.chart")), nullptr);
}

}  // namespace
}  // namespace zorb::cards
