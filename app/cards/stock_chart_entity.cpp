#include "app/cards/stock_chart_entity.h"

#include <algorithm>

namespace zorb::cards {

bool StockChartEntity::noneSelected(const std::vector<StockChartEntity>& entities) {
  return std::none_of(entities.begin(), entities.end(), [](const StockChartEntity& e) { return e.isSelected; });
}

std::vector<StockChartEntity> StockChartEntity::selectedFirst(const std::vector<StockChartEntity>& entities) {
  std::vector<StockChartEntity> out = entities;
  std::stable_partition(out.begin(), out.end(), [](const StockChartEntity& e) { return e.isSelected; });
  return out;
}

}  // namespace zorb::cards
