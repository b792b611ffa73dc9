// StockMovementView: how a price moved, under a stock card's price: the
// regular-trading change on one line and "After hours" with the after-hours
// change under it, each a direction arrow, the amount in the price's
// currency, a dot and the percentage with two fraction digits, green for a
// rise and red for a fall. Shown only when both movements are known and
// both moved (a percentage that is not a number shows no percentage text);
// otherwise the view is empty and takes no space.
//
// Amounts are formatted from the exact decimal by ICU's currency format,
// never through a double.
//
// Built on the main loop.
//
//   Node row = StockMovementView("USD", current, afterHours);
#pragma once

#include <optional>
#include <string>

#include "app/cards/stock_durations.h"
#include "platform/foundation/locale_formatting.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

using StockMovementData = StockDurationData::StockMovementData;

ui::Node StockMovementView(std::string currencyCode, std::optional<StockMovementData> currentData,
                           std::optional<StockMovementData> afterHoursData,
                           foundation::FormatLocale locale = foundation::FormatLocale::current());

// The exact decimal as a currency amount in the locale ("-$0.40"); none
// when ICU cannot format it.
std::optional<std::string> formatDecimalCurrency(const foundation::Decimal& amount, const std::string& currencyCode,
                                                 const foundation::FormatLocale& locale);

}  // namespace zorb::cards
