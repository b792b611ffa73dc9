/*
 * Checks the chart's calculations without opening a window: value and date texts, the points a
 * touch selects, the tooltip's position and the axis ticks. Most cases build their series with two
 * small helpers around one fixed moment, so expected texts and indices can be worked out by hand.
 * The last test formats that moment from several threads at once.
 */
#include "app/cards/chart_data.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/cards/chart_view.h"
#include "platform/ui/declarative/chart.h"

namespace zorb::cards {
namespace {

using models::Date;

// The named zone matters: 13:30 UTC reads as 9:30 in New York in May, when daylight saving time
// applies.
const foundation::FormatLocale kEnglish{"en_US", "America/New_York"};
// 13:30:00 UTC on 1 May 2024.
const Date kChartMay1 = Date::fromUnixSeconds(1714570200);

// The value count follows the y values, so a series with fewer x values would still report all its
// y values.
ChartSeries chartSeries(std::string title, std::vector<ChartValue> xs, std::vector<double> ys, bool visible = true) {
  ChartSeries s;
  s.title = std::move(title);
  s.xValues = std::move(xs);
  s.yValues = std::move(ys);
  s.valueCount = s.yValues.size();
  s.isVisible = visible;
  return s;
}

// The step sets the spacing: a count of 3 with a step of 2 gives hours 0, 2 and 4.
std::vector<ChartValue> hours(int count, int stepHours = 1) {
  std::vector<ChartValue> xs;
  for (int i = 0; i < count; ++i) xs.push_back(Date::fromUnixSeconds(kChartMay1.timeIntervalSince1970() + i * stepHours * 3600.0));
  return xs;
}

TEST(ChartDataTest, ValueTextsFollowTheFormatAndTheLocale) {
  // A value whose kind does not match the format gives an empty text, not an error. The literals
  // are split after a hex escape because the escape would also take in following hex digits, such
  // as the 1 of 1,234.5 or the A of AM.
  static const struct {
    ChartValue value;
    ChartValueFormat format;
    const char* text;
  } cases[] = {
      {5.0, ChartValueFormat::percentage(), "5.0%"},
      {12.345, ChartValueFormat::percentage(), "12.3%"},
      {1234.0, ChartValueFormat::currency("USD"), "$1,234"},
      {1234.5, ChartValueFormat::currency("EUR"), "\xE2\x82\xAC" "1,234.5"},
      {kChartMay1, ChartValueFormat::percentage(), ""},
      {5.0, ChartValueFormat::date(), ""},
      {kChartMay1, ChartValueFormat::date(), "May 1, 2024, 9:30\xE2\x80\xAF" "AM"},
  };
  for (const auto& c : cases) EXPECT_EQ(chartText(chartDataFormat(c.value, c.format, {}, {}, kEnglish), kEnglish), c.text);
  foundation::FormatLocale german{"de_DE", "Europe/Berlin"};
  EXPECT_EQ(chartText(chartDataFormat(5.0, ChartValueFormat::percentage(), {}, {}, german), german), "5,0\xC2\xA0%");
}

TEST(ChartDataTest, DateLabelsShowWhatTheSpanNeeds) {
  // Whole calendar days: in a zone without daylight saving time every day
  // has 24 hours.
  const foundation::FormatLocale kUtc{"en_US", "UTC"};
  // The range counts full days, so half a day gives 0 although it ends on the next date. An upper
  // bound before the lower one gives a negative range and the same time-of-day form as a short
  // span.
  static const struct {
    double days;
    std::optional<int> range;
    const char* skeleton;
  } cases[] = {{0.5, 0, "jmm"}, {1, 1, "jmm"},      {30, 30, "MMMd"},  {200, 200, "MMMyy"},
               {800, 800, "y"}, {-3, -3, "jmm"}};
  for (const auto& c : cases) {
    const Date upper = Date::fromUnixSeconds(kChartMay1.timeIntervalSince1970() + c.days * 86400);
    auto f = chartDataFormat(kChartMay1, ChartValueFormat::date(), kChartMay1, upper, kUtc);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->dateFormat.rangeDays, c.range) << c.days;
    EXPECT_EQ(f->dateFormat.skeleton(), c.skeleton) << c.days;
  }
  EXPECT_FALSE(chartDataFormat(kChartMay1, ChartValueFormat::date(), kChartMay1, 3.0, kUtc)->dateFormat.rangeDays)
      << "a bound that is no date gives the full form";
  EXPECT_FALSE(chartDataFormat(kChartMay1, ChartValueFormat::date(), kChartMay1, std::nullopt, kUtc)->dateFormat.rangeDays);
}

TEST(ChartDataTest, SelectionPicksEachCandidatesNearestPoint) {
  ChartData data;
  data.xValueFormat = ChartValueFormat::date();
  data.seriesList = {chartSeries("AAPL", hours(5), {1, 2, 3, 4, 5}), chartSeries("MSFT", hours(3, 2), {10, 20, 30}),
                     chartSeries("Hidden", hours(5), {7, 7, 7, 7, 7}, false)};
  // One secondary value for three points: index 0 has a partner, the later indices have none.
  data.seriesList[1].secondaryYValues = {100};
  // Index 3 is read on the AAPL hours. MSFT has points at hours 0, 2 and 4, so it needs its own
  // nearest index, which is 1.
  ChartSelection s = selectIndex(data, 3);
  ASSERT_EQ(s.intersections.size(), 2u) << "a hidden series takes no part with dates";
  EXPECT_EQ(s.intersections[0].yValue, 4);
  EXPECT_EQ(s.intersections[1].yValue, 20) << "hour 3 is halfway between hours 2 and 4: the lower index";
  EXPECT_EQ(s.dragXIndex, 1) << "the last contributing series' index";
  EXPECT_FALSE(s.intersections[1].secondaryYValue) << "beyond the secondary values";
  EXPECT_EQ(selectIndex(data, 0).intersections[1].secondaryYValue, 100);

  for (auto& s : data.seriesList) s.isVisible = false;
  EXPECT_EQ(selectIndex(data, 0).intersections.size(), 3u) << "all hidden: all drawn, all take part";

  // Index 9 lies beyond the five points, so nothing is selected and the passed earlier index 2
  // comes back.
  ChartSelection none = selectIndex(data, 9, 2);
  EXPECT_TRUE(none.intersections.empty());
  EXPECT_EQ(none.dragXIndex, 2) << "an index outside the reference keeps the earlier one";
  EXPECT_TRUE(selectIndex(ChartData{}, 0).intersections.empty());
  EXPECT_EQ(ChartData{}.xDomain(), (std::pair<int, int>{0, 0}));

  ChartData numbers;
  numbers.xValueFormat = ChartValueFormat::percentage();
  numbers.seriesList = {chartSeries("A", {0.0, 1.0, 2.0}, {1, 2, 3}), chartSeries("B", {0.0, 1.0, 2.0}, {4, 5, 6}, false)};
  EXPECT_EQ(selectIndex(numbers, 2).intersections.size(), 2u) << "numbers: hidden series take part";
  // Only the x values change to dates; the format still asks for numbers.
  numbers.seriesList[0].xValues = hours(3);
  EXPECT_TRUE(selectIndex(numbers, 1).intersections.empty()) << "a date where a number is expected selects nothing";
}

TEST(ChartDataTest, TooltipFlipsOnlyPastTheRightEdge) {
  const ui::Rect plot{52, 0, 300, 200};
  // The tooltip sits 4 points beside the anchor: 100 + 4 + 80 / 2 = 144. At 268 its right edge is
  // 268 + 4 + 80 = 352, exactly the plot's edge, and it stays on the right. At 269 it would reach
  // 353, so it flips to 269 - 4 - 40 = 225.
  static const struct {
    double anchor, width, center;
  } cases[] = {{100, 80, 144}, {268, 80, 312}, {269, 80, 225}, {60, 200, 164}, {340, 200, 236}};
  for (const auto& c : cases) EXPECT_EQ(tooltipCenterX(c.anchor, c.width, plot), c.center) << c.anchor;
}

TEST(ChartDataTest, NiceTicksAndTheChartHandle) {
  EXPECT_EQ(ui::niceTicks(0, 100, 5), (std::vector<double>{0, 20, 40, 60, 80, 100}));
  // The step becomes 2.5, and the ticks stay inside the range instead of widening it to round
  // ends.
  EXPECT_EQ(ui::niceTicks(182.3, 191.7, 4), (std::vector<double>{182.5, 185, 187.5, 190}));
  EXPECT_EQ(ui::niceTicks(5, 5, 4), (std::vector<double>{5}));
  ui::ChartSpec spec;
  spec.xDomain = {0, 10};
  ui::ChartProxy proxy = ui::chartProxy(spec, {352, 220});
  // Of the 352 points, 52 go to the y axis labels. Positions count from the plot's left edge, so
  // the middle of the domain is at 150, not at 202.
  EXPECT_EQ(proxy.plotFrame.width(), 300);
  EXPECT_EQ(proxy.positionForX(5), 150);
  EXPECT_EQ(proxy.xValueAt(150), 5);
}

TEST(ChartDataTest, FormattingFromManyThreadsWithDifferentZones) {
  const char* zones[] = {"UTC", "Asia/Tokyo", "America/Los_Angeles", "GMT+05:30"};
  const char* expected[] = {"1:30\xE2\x80\xAF" "PM", "10:30\xE2\x80\xAF" "PM", "6:30\xE2\x80\xAF" "AM", "7:00\xE2\x80\xAF" "PM"};
  std::vector<std::thread> threads;
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    // The index is captured by value because the loop changes it while the threads run. The other
    // captures are references, which the joins below keep valid.
    threads.emplace_back([&, t] {
      foundation::FormatLocale locale{"en_US", zones[t]};
      for (int i = 0; i < 50; ++i) {
        // Each thread writes only its own element of a vector that is never resized, so the
        // counters need no lock.
        if (foundation::formatDateSkeleton(kChartMay1, "jmm", locale) == expected[t]) ++good[static_cast<std::size_t>(t)];
      }
    });
  }
  // All threads must be joined before the counters are read, and before the vector is destroyed,
  // since destroying a joinable thread ends the program.
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(good[static_cast<std::size_t>(t)], 50) << zones[t];
}

}  // namespace
}  // namespace zorb::cards
