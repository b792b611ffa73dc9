// The top of a finance card: the name row (the entity's logo, symbol and
// name, then either the entity's colour dot or the card's date and time),
// the current price with its currency code, and the movement lines
// (stock_movement_view.h).
//
// The logo loads once per view through an ImageFetcher over the shared
// ImageCache (environment object `std::shared_ptr<ImageCache>`), the app's
// image pipeline (AppEnvironment::imagePipeline) and the asset requests
// (environment object `std::shared_ptr<appui::AuthenticatedAssetRequests>`,
// which send credentials to the asset origins only). Without them, or when
// the load fails, the 12 x 12 logo space stays empty. A fetch still under
// way when the view goes is cancelled.
//
// Built on the main loop.
//
//   Node header = StockCardHeaderView({.name = "Apple Inc.", .symbol = "AAPL", .currentPrice = price,
//                                      .horizontalPadding = 16, .cardDate = card.createdAt});
#pragma once

#include <optional>
#include <string>

#include "app/cards/finance_entity.h"
#include "app/cards/stock_movement_view.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

struct StockCardHeader {
  std::optional<std::string> logoURLString;
  std::string name;
  std::string symbol;
  StockPrice currentPrice;
  std::optional<StockMovementData> currentStockMovementData;
  std::optional<StockMovementData> afterHoursStockMovementData;
  double verticalPadding = 0;
  double horizontalPadding = 0;
  std::optional<ui::Color> stockColor;
  std::optional<models::Date> cardDate;
  foundation::FormatLocale locale = foundation::FormatLocale::current();
};

ui::Node StockCardHeaderView(StockCardHeader header);
// The price in its currency's usual form, then the currency code.
ui::Node StockCardCurrentPriceView(StockPrice price, const foundation::FormatLocale& locale);
// Month, day, year, hour and minute in the locale's arrangement, italic.
ui::Node StockCardUpdatedDateView(models::Date date, const foundation::FormatLocale& locale);
// A picture loaded once by address; nothing shown until it arrives.
ui::Node AsyncImageView(std::string urlString);

}  // namespace zorb::cards
