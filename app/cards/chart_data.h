// ChartData: one answer-card line chart: series drawn as lines over a common
// x axis, the y axis's range and ticks, and how x, y and secondary y values
// become text on the axes and in the selection tooltip. Values are points
// in time or numbers (ChartValue). The first series is the reference: the x
// domain, the x labels and the selection's target come from it.
//
// Also the selection rule of the chart view: for a touched index, each
// candidate series' nearest point, and the texts of values (currency with
// no minimum fraction digits, percent with one, dates with as many fields
// as the labelled span needs).
//
// Plain values; main thread (the formatting is pure and may run anywhere).
//
//   ChartSelection s = selectIndex(data, 12);
//   std::string heading = chartText(chartDataFormat(s.intersections[0].xValue, data.xValueFormat), locale);
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/models/date.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/ui/core/color.h"

namespace zorb::cards {

using ChartValue = std::variant<models::Date, double>;

struct ChartValueFormat {
  enum class Kind { currency, date, percentage };
  Kind kind = Kind::date;
  std::string currencyCode;  // for currency
  static ChartValueFormat currency(std::string code) { return {Kind::currency, std::move(code)}; }
  static ChartValueFormat date() { return {Kind::date, {}}; }
  static ChartValueFormat percentage() { return {Kind::percentage, {}}; }
  friend bool operator==(const ChartValueFormat&, const ChartValueFormat&) = default;
};

// How much of a date to show: the whole date and time, or what a span of
// `days` whole days needs.
struct ChartDateFormat {
  std::optional<int> rangeDays;  // none: full
  // The UTS #35 field template of the format.
  std::string skeleton() const;
  friend bool operator==(const ChartDateFormat&, const ChartDateFormat&) = default;
};

struct ChartDataFormat {
  ChartValueFormat::Kind kind = ChartValueFormat::Kind::date;
  ChartValue value;
  ChartDateFormat dateFormat;
  std::string currencyCode;
};

// A value in a format; none when the value is not of the format's kind.
// Dates with both bounds get the span between them, else the full form.
std::optional<ChartDataFormat> chartDataFormat(const ChartValue& value, const ChartValueFormat& format,
                                               const std::optional<ChartValue>& lower = std::nullopt,
                                               const std::optional<ChartValue>& upper = std::nullopt,
                                               const foundation::FormatLocale& locale = foundation::FormatLocale::current());
// The text shown for a format; empty for none.
std::string chartText(const std::optional<ChartDataFormat>& format,
                      const foundation::FormatLocale& locale = foundation::FormatLocale::current());

struct ChartSeries {
  std::string title;
  std::vector<ChartValue> xValues;
  std::vector<double> yValues;
  std::vector<double> secondaryYValues;
  ui::Color chartColor;
  std::size_t valueCount = 0;
  bool isVisible = true;
};

struct ChartIntersection {
  std::string title;
  ChartValue xValue;
  double yValue = 0;
  std::optional<double> secondaryYValue;
  ui::Color chartColor;
};

struct ChartAxisData {
  // Ticks at these values; none: chosen automatically.
  std::optional<std::vector<double>> values;
  double lower = 0;
  double upper = 1;
};

struct ChartData {
  std::string xValueLabel;
  std::string yValueLabel;
  ChartValueFormat xValueFormat;
  ChartValueFormat yValueFormat;
  std::vector<ChartSeries> seriesList;
  ChartAxisData yAxisData;
  std::optional<ChartValueFormat> secondaryYValueFormat;

  bool allSeriesHidden() const;
  // Whether a series is drawn: visible, or every series hidden.
  bool isDrawn(const ChartSeries& series) const { return series.isVisible || allSeriesHidden(); }
  // 0 to the reference series' last index; 0 to 0 without points.
  std::pair<int, int> xDomain() const;
};

struct ChartSelection {
  std::optional<int> dragXIndex;
  std::vector<ChartIntersection> intersections;
};

// The selection for the index under a touch: each candidate series' point
// nearest the reference series' x value at `index` (the lower index on a
// tie). Dates select among the drawn series, numbers among all. An index
// outside the reference series, or no index, selects nothing and keeps
// `previousIndex`.
ChartSelection selectIndex(const ChartData& data, std::optional<int> index, std::optional<int> previousIndex = std::nullopt);

}  // namespace zorb::cards
