/*
 * Turns chart values into text and finds the points that belong to a touched index. Text is made
 * in two steps: chartDataFormat pairs a value with its format after checking that their kinds
 * agree, and chartText reads the value back by that kind. The check in the first step is what
 * keeps the std::get calls in the second from throwing. selectIndex takes its target x from the
 * first series by position, then matches each candidate series by distance along x.
 */
#include "app/cards/chart_data.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace zorb::cards {

namespace {

// None when one value is a date and the other a number; selectIndex then passes over that point
// instead of comparing unlike units.
std::optional<double> distance(const ChartValue& a, const ChartValue& b) {
  if (a.index() != b.index()) return std::nullopt;
  if (const auto* d = std::get_if<models::Date>(&a)) return std::fabs(d->timeIntervalSince(std::get<models::Date>(b)));
  return std::fabs(std::get<double>(a) - std::get<double>(b));
}

std::string decimalText(double v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

}  // namespace

// Each limit belongs to the finer format: 61 days still gives "MMMd", 62 gives "MMMyy". A span of
// zero or fewer days shows the time.
std::string ChartDateFormat::skeleton() const {
  if (!rangeDays) return "MMMdyjmm";
  const int n = *rangeDays;
  if (n <= 1) return "jmm";
  if (n <= 61) return "MMMd";
  if (n <= 365) return "MMMyy";
  return "y";
}

std::optional<ChartDataFormat> chartDataFormat(const ChartValue& value, const ChartValueFormat& format,
                                               const std::optional<ChartValue>& lower,
                                               const std::optional<ChartValue>& upper,
                                               const foundation::FormatLocale& locale) {
  switch (format.kind) {
    case ChartValueFormat::Kind::percentage:
    case ChartValueFormat::Kind::currency:
      if (!std::holds_alternative<double>(value)) return std::nullopt;
      return ChartDataFormat{format.kind, value, {}, format.currencyCode};
    case ChartValueFormat::Kind::date: {
      if (!std::holds_alternative<models::Date>(value)) return std::nullopt;
      ChartDataFormat out{format.kind, value, {}, {}};
      // Both bounds must be dates; otherwise rangeDays stays empty and skeleton() gives the full
      // form.
      if (lower && upper && std::holds_alternative<models::Date>(*lower) && std::holds_alternative<models::Date>(*upper)) {
        out.dateFormat.rangeDays =
            foundation::wholeDaysBetween(std::get<models::Date>(*lower), std::get<models::Date>(*upper), locale);
      }
      return out;
    }
  }
  return std::nullopt;
}

std::string chartText(const std::optional<ChartDataFormat>& format, const foundation::FormatLocale& locale) {
  if (!format) return {};
  switch (format->kind) {
    case ChartValueFormat::Kind::percentage: {
      // The value is already in percent while the formatter takes a fraction: 12.5 is passed as
      // 0.125. The fallback prints the undivided 12.5.
      const double p = std::get<double>(format->value);
      return foundation::formatPercent(p / 100, locale, 1).value_or(decimalText(p));
    }
    case ChartValueFormat::Kind::currency: {
      const double v = std::get<double>(format->value);
      return foundation::formatCurrency(v, format->currencyCode, locale, 0).value_or(decimalText(v));
    }
    case ChartValueFormat::Kind::date:
      return foundation::formatDateSkeleton(std::get<models::Date>(format->value), format->dateFormat.skeleton(), locale)
          .value_or(std::string());
  }
  return {};
}

bool ChartData::allSeriesHidden() const {
  for (const ChartSeries& s : seriesList) {
    if (s.isVisible) return false;
  }
  return true;
}

std::pair<int, int> ChartData::xDomain() const {
  if (seriesList.empty() || seriesList[0].xValues.empty()) return {0, 0};
  return {0, static_cast<int>(seriesList[0].xValues.size()) - 1};
}

ChartSelection selectIndex(const ChartData& data, std::optional<int> index, std::optional<int> previousIndex) {
  // Starts as "nothing selected, index kept", so each early return below needs no further work.
  ChartSelection out{previousIndex, {}};
  if (!index || data.seriesList.empty()) return out;
  const ChartSeries& reference = data.seriesList[0];
  if (*index < 0 || static_cast<std::size_t>(*index) >= reference.xValues.size()) return out;
  const ChartValue& target = reference.xValues[static_cast<std::size_t>(*index)];
  const bool dates = data.xValueFormat.kind == ChartValueFormat::Kind::date;
  if (dates != std::holds_alternative<models::Date>(target)) return out;
  for (const ChartSeries& s : data.seriesList) {
    if (dates && !data.isDrawn(s)) continue;
    std::optional<std::size_t> nearest;
    double best = std::numeric_limits<double>::infinity();
    // Stops at the shorter of the two lists, so the chosen index is valid in both. The scan needs
    // no ordering of the x values.
    for (std::size_t j = 0; j < s.xValues.size() && j < s.yValues.size(); ++j) {
      std::optional<double> d = distance(s.xValues[j], target);
      // The strict comparison keeps the earlier point on a tie: for target 5 and x values 4 and 6,
      // index 0 stays.
      if (d && *d < best) {
        best = *d;
        nearest = j;
      }
    }
    if (!nearest) continue;
    const std::size_t j = *nearest;
    out.dragXIndex = static_cast<int>(j);
    out.intersections.push_back({s.title, s.xValues[j], s.yValues[j],
                                 j < s.secondaryYValues.size() ? std::optional<double>(s.secondaryYValues[j]) : std::nullopt,
                                 s.chartColor});
  }
  return out;
}

}  // namespace zorb::cards
