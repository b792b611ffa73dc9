// StockChartEntity: one stock or coin while a finance card shows it: its
// name, logo, chart series per duration, line colour, current price and
// whether the user selected it. Identified by `symbol`.
//
// Plain values; main thread with the views.
//
//   std::vector<StockChartEntity> shown = StockChartEntity::selectedFirst(entities);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cards/finance_entity.h"
#include "app/cards/stock_durations.h"
#include "platform/foundation/decimal.h"
#include "platform/ui/core/color.h"

namespace zorb::cards {

struct StockChartEntity {
  std::optional<std::string> logoURLString;
  std::string name;
  std::string symbol;
  std::vector<StockDurationData> priceData;
  std::vector<StockDurationData> percentData;
  ui::Color color;
  StockPrice currentPrice;
  bool isSelected = false;

  const std::string& id() const { return symbol; }

  // True when no entity is selected (also for none at all).
  static bool noneSelected(const std::vector<StockChartEntity>& entities);
  // The selected entities in order, then the others in order.
  static std::vector<StockChartEntity> selectedFirst(const std::vector<StockChartEntity>& entities);
};

}  // namespace zorb::cards
