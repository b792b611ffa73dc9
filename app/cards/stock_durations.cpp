/*
 * Reads chart points from JSON and works out from them what a finance card's header and duration
 * buttons show. Each point keeps the offset written in its text, because the split of the day into
 * pre-market, trading and after-hours points needs the local clock time. That split must exist
 * before movements are computed: its last pre-market and after-hours values are compared with the
 * previous close and the current price. The result sits in each duration's `movement` until a
 * header asks for the two changes it shows. Decoding failures are recorded on the decoder while a
 * partly filled value is still returned, so callers check the decoder first.
 */
#include "app/cards/stock_durations.h"

#include <algorithm>
#include <cmath>

#include "app/cards/card_dates.h"
#include "platform/foundation/json_coding.h"
#include "app/cards/exact_decimal.h"

namespace zorb::cards {

namespace {

using Movement = StockDurationData::StockMovementData;

// The offset of the first "±hh:mm" run in the text; zero without one.
int offsetOf(std::string_view text) {
  // Adding to `i` instead of subtracting from the size keeps the bound right for texts shorter
  // than six characters, where an unsigned subtraction would wrap. The hyphens of the date do not
  // match: in "2024-05-01T..." the first is followed by "05-", with no colon in fourth place.
  for (std::size_t i = 0; i + 6 <= text.size(); ++i) {
    const char sign = text[i];
    if (sign != '+' && sign != '-') continue;
    auto digit = [&](std::size_t k) { return text[k] >= '0' && text[k] <= '9'; };
    if (!digit(i + 1) || !digit(i + 2) || text[i + 3] != ':' || !digit(i + 4) || !digit(i + 5)) continue;
    const int hours = (text[i + 1] - '0') * 10 + (text[i + 2] - '0');
    const int minutes = (text[i + 4] - '0') * 10 + (text[i + 5] - '0');
    // "-04:00" gives -14400 and "+05:30" gives 19800.
    return (sign == '-' ? -1 : 1) * (hours * 3600 + minutes * 60);
  }
  return 0;
}

// No value for an empty list, which `change` then turns into no movement; `back()` on an empty
// vector would be undefined.
std::optional<foundation::Decimal> lastValue(const std::vector<StockChartDataPoint>& points) {
  if (points.empty()) return std::nullopt;
  return points.back().value;
}

}  // namespace

// The size is checked only after a successful read, so an earlier failure is not followed by a
// second one about a value that was never read. The value is returned even when refused.
foundation::Decimal decodePrice(const foundation::Decoder& decoder) {
  foundation::Decimal value = decoder.decode<foundation::Decimal>();
  if (!decoder.failed() && !isPriceSized(value)) {
    decoder.fail(foundation::CodingErrorKind::kDataCorrupted, "Number too large or too long for a price.");
  }
  return value;
}

foundation::Decimal requirePrice(const foundation::KeyedDecoder& d, std::string_view key) {
  // `require` is called here only for the failure it records; the default decimal returned next is
  // a filler, not a price of zero.
  if (d.isAbsentOrNull(key)) {
    (void)d.require<foundation::Decimal>(key);  // key or value not found
    return {};
  }
  return decodePrice(*d.at(key));
}

// Only an absent or null value gives none. A value that is present but malformed or too large is
// still a decoding failure.
std::optional<foundation::Decimal> decodeOptionalPrice(const foundation::KeyedDecoder& d, std::string_view key) {
  if (d.isAbsentOrNull(key)) return std::nullopt;
  return decodePrice(*d.at(key));
}

StockChartDataPoint StockChartDataPoint::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  StockChartDataPoint point;
  point.id = d.require<std::string>("timestamp");
  // Stops here so that a missing timestamp is not also reported as a badly formatted date.
  if (d.failed()) return point;
  // Kept apart from the parsed date, which is a plain instant and cannot tell which local day the
  // server meant.
  point.offsetSeconds = offsetOf(point.id);
  Result<models::Date> at = parseCardDateWithOffset(point.id);
  if (!at) {
    decoder.fail(foundation::CodingErrorKind::kDataCorrupted, "Invalid card date string format");
    return point;
  }
  point.timestamp = *at;
  point.value = requirePrice(d, "value");
  return point;
}

int durationPriority(std::string_view label) {
  static constexpr std::string_view kLabels[] = {"1D", "5D", "1M", "3M", "6M", "YTD", "1Y", "5Y", "MAX"};
  for (std::size_t i = 0; i < std::size(kLabels); ++i) {
    if (kLabels[i] == label) return static_cast<int>(i);
  }
  // Any rank above the table's would do; equal ranks leave the order of unknown labels to the
  // stable sort.
  return 1000;
}

// The map hands out labels in text order and the stable sort keeps that order among equal ranks,
// so "10Y", "1D", "2Y" become "1D", "10Y", "2Y". `movement` stays empty until `computeMovement`
// runs.
std::vector<StockDurationData> StockDurationData::sortedList(const StockSeries& series) {
  std::vector<StockDurationData> list;
  for (const auto& [label, points] : series) list.push_back({label, points, std::nullopt});
  std::stable_sort(list.begin(), list.end(), [](const StockDurationData& a, const StockDurationData& b) {
    return durationPriority(a.durationLabel) < durationPriority(b.durationLabel);
  });
  return list;
}

std::optional<models::Date> dateOnSameDay(models::Date instant, int hour, int minute, int offsetSeconds) {
  const double local = instant.timeIntervalSince1970() + offsetSeconds;
  if (!std::isfinite(local)) return std::nullopt;
  // `floor` rather than truncation, so that instants before 1970 also fall back to the start of
  // their own day: -1 gives -86400, not 0. For instant 48600 at offset -14400, local is 34200 and
  // the day starts at 0; 09:30 is then 34200 + 14400 = 48600, the instant itself.
  const double day = std::floor(local / 86400) * 86400;
  return models::Date::fromUnixSeconds(day + hour * 3600 + minute * 60 - offsetSeconds);
}

OneDayData makeOneDayData(const StockSeries& series) {
  OneDayData out;
  auto it = series.find("1D");
  if (it == series.end()) return out;
  for (const StockChartDataPoint& point : it->second) {
    const auto open = dateOnSameDay(point.timestamp, 9, 30, point.offsetSeconds);
    const auto close = dateOnSameDay(point.timestamp, 16, 0, point.offsetSeconds);
    if (!open || !close) continue;
    // Each session includes its start and excludes its end: a point at exactly 09:30 belongs to
    // `today`, one at exactly 16:00 to `afterHours`.
    if (point.timestamp < *open) {
      out.preMarket.push_back(point);
    } else if (point.timestamp < *close) {
      out.today.push_back(point);
    } else {
      out.afterHours.push_back(point);
    }
  }
  return out;
}

std::optional<Movement> Movement::change(const std::optional<foundation::Decimal>& base,
                                         const std::optional<foundation::Decimal>& value) {
  if (!base || !value) return std::nullopt;
  // From 200 to 190 the amount is -10, the percentage -0.05 and the direction down.
  Movement m;
  m.amountChange = decimalDifference(*value, *base);
  // A zero base gives not a number without dividing.
  m.percentageChange = decimalQuotient(m.amountChange, *base);
  // Taken from the exact amount and not from the percentage, so a zero base still gets a
  // direction: 0 to 5 is up.
  const int sign = compareDecimals(m.amountChange, foundation::Decimal());
  m.direction = sign < 0 ? StockMovementDirection::down : sign > 0 ? StockMovementDirection::up : StockMovementDirection::noChange;
  return m;
}

// Without one-day data `movement` keeps what it held. The after-hours change starts from the
// current price, not from the previous close.
void StockDurationData::computeMovement(const std::optional<OneDayData>& oneDay,
                                        const std::optional<foundation::Decimal>& currentPrice,
                                        const std::optional<foundation::Decimal>& previousClose) {
  if (!oneDay) return;
  const auto afterHours = Movement::change(currentPrice, lastValue(oneDay->afterHours));
  // A "1D" duration without a previous close falls through to `OtherDay` and is measured over its
  // own points like the longer ones.
  if (durationLabel == "1D" && previousClose) {
    movement = FirstDay{Movement::change(previousClose, lastValue(oneDay->preMarket)),
                        Movement::change(previousClose, currentPrice), afterHours};
    return;
  }
  std::optional<Movement> current;
  // A single point is both first and last, which gives a change of zero with direction `noChange`.
  if (!dataPoints.empty()) current = Movement::change(dataPoints.front().value, dataPoints.back().value);
  movement = OtherDay{current, afterHours};
}

void computeMovements(std::vector<StockDurationData>& durations, const std::optional<OneDayData>& oneDay,
                      const std::optional<foundation::Decimal>& currentPrice,
                      const std::optional<foundation::Decimal>& previousClose) {
  for (StockDurationData& d : durations) d.computeMovement(oneDay, currentPrice, previousClose);
}

// The pre-market change of a `FirstDay` is not passed on; a header gets only the main and the
// after-hours change.
std::pair<std::optional<Movement>, std::optional<Movement>> currentAndAfterHours(
    const std::optional<StockDurationData::StockMovement>& movement) {
  if (!movement) return {};
  if (const auto* first = std::get_if<StockDurationData::FirstDay>(&*movement)) return {first->today, first->afterHours};
  const auto& other = std::get<StockDurationData::OtherDay>(*movement);
  return {other.current, other.afterHours};
}

}  // namespace zorb::cards
