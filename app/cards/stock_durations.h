// The price history of a finance card's entity: chart points grouped by
// duration label ("1D", "5D", ..., "MAX"), ordered for the duration
// buttons; the one-day split into pre-market, trading-hours and after-hours
// points; and each duration's price movement for the card header.
//
// Pure functions on values, run once while a card is decoded; any thread.
//
//   std::vector<StockDurationData> durations = StockDurationData::sortedList(series);
//   computeMovements(durations, makeOneDayData(series), price, previousClose);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "app/models/date.h"
#include "platform/foundation/decimal.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::cards {

// One point of a series: read from {"timestamp": "yyyy-MM-ddTHH:mm:ss±hh:mm",
// "value": number}. Identified by its timestamp text.
struct StockChartDataPoint {
  std::string id;
  models::Date timestamp;
  // The fixed offset written in the timestamp text (seconds east of
  // Greenwich); zero when the text has none.
  int offsetSeconds = 0;
  foundation::Decimal value;

  static StockChartDataPoint decode(const foundation::Decoder& decoder);
};

// A series: duration label to its points in the server's order.
using StockSeries = std::map<std::string, std::vector<StockChartDataPoint>>;

struct OneDayData {
  std::vector<StockChartDataPoint> preMarket;
  std::vector<StockChartDataPoint> today;
  std::vector<StockChartDataPoint> afterHours;
};

struct StockDurationData {
  enum class StockMovementDirection { up, down, noChange };

  struct StockMovementData {
    // A fraction of the base (0.05 is five per cent); not a number for a
    // base of zero.
    double percentageChange = 0;
    foundation::Decimal amountChange;
    StockMovementDirection direction = StockMovementDirection::noChange;

    // From `base` to `value`; none when either is absent.
    static std::optional<StockMovementData> change(const std::optional<foundation::Decimal>& base,
                                                   const std::optional<foundation::Decimal>& value);
  };

  struct FirstDay {
    std::optional<StockMovementData> preMarket;
    std::optional<StockMovementData> today;
    std::optional<StockMovementData> afterHours;
  };
  struct OtherDay {
    std::optional<StockMovementData> current;
    std::optional<StockMovementData> afterHours;
  };
  using StockMovement = std::variant<FirstDay, OtherDay>;

  std::string durationLabel;
  std::vector<StockChartDataPoint> dataPoints;
  std::optional<StockMovement> movement;

  // The known labels in their order ("1D" first, "MAX" last), then the
  // others.
  static std::vector<StockDurationData> sortedList(const StockSeries& series);
  void computeMovement(const std::optional<OneDayData>& oneDay, const std::optional<foundation::Decimal>& currentPrice,
                       const std::optional<foundation::Decimal>& previousClose);
};

// The rank of a duration label: 0 for "1D" to 8 for "MAX", 1000 for others.
int durationPriority(std::string_view label);

// The "1D" points split at 09:30 and 16:00 of each point's own day in its
// own offset; three empty lists without "1D" points.
OneDayData makeOneDayData(const StockSeries& series);

// `hour`:`minute` of the day that `instant` falls on at `offsetSeconds`.
std::optional<models::Date> dateOnSameDay(models::Date instant, int hour, int minute, int offsetSeconds);

void computeMovements(std::vector<StockDurationData>& durations, const std::optional<OneDayData>& oneDay,
                      const std::optional<foundation::Decimal>& currentPrice,
                      const std::optional<foundation::Decimal>& previousClose);

// The main change and the after-hours change a header shows.
std::pair<std::optional<StockDurationData::StockMovementData>, std::optional<StockDurationData::StockMovementData>>
currentAndAfterHours(const std::optional<StockDurationData::StockMovement>& movement);

// A decimal read from a JSON number, refused (data corrupted) when it is
// larger or longer than a price can be (exact_decimal.h).
foundation::Decimal decodePrice(const foundation::Decoder& decoder);
std::optional<foundation::Decimal> decodeOptionalPrice(const foundation::KeyedDecoder& d, std::string_view key);
foundation::Decimal requirePrice(const foundation::KeyedDecoder& d, std::string_view key);

}  // namespace zorb::cards
