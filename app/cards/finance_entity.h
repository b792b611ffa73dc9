// The entities of finance cards: a listed stock, or a crypto token or coin,
// each decoded strictly from its JSON object (every listed key required
// unless marked optional; a failure anywhere fails the entity). Prices and
// amounts are exact decimals of a price's size (exact_decimal.h).
//
// Plain values; decode on any thread.
//
//   Entity e = decoder.decode<Entity>();
//   e.symbol(); e.currentPrice().value;
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/models/date.h"
#include "platform/foundation/decimal.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::cards {

enum class FinancialAssetType { stock, token, coin };

struct StockPrice {
  foundation::Decimal value;
  std::string currency;

  static StockPrice decode(const foundation::Decoder& decoder);
};

struct StockEntityBranding {
  std::string logoURL;
  std::string iconURL;

  static StockEntityBranding decode(const foundation::Decoder& decoder);
};

struct StockEntityMetrics {
  foundation::Decimal open;
  foundation::Decimal high;
  foundation::Decimal low;
  std::optional<std::string> marketCap;
  foundation::Decimal yearHigh;
  foundation::Decimal yearLow;
  std::optional<StockEntityBranding> branding;
  std::optional<double> peRatio;
  std::optional<foundation::Decimal> dividendYield;
  std::optional<foundation::Decimal> prevDayClose;

  static StockEntityMetrics decode(const foundation::Decoder& decoder);
};

struct StockEntity {
  std::string symbol;
  std::string name;
  StockPrice currentPrice;
  StockEntityMetrics metrics;
  std::string exchange;

  static StockEntity decode(const foundation::Decoder& decoder);
};

struct TokenCoinEntityBranding {
  std::string vaneHandle;
  std::string imageURL;

  static TokenCoinEntityBranding decode(const foundation::Decoder& decoder);
};

struct TokenCoinEntityMetrics {
  std::optional<foundation::Decimal> currentPrice;
  std::optional<foundation::Decimal> marketCap;
  std::optional<TokenCoinEntityBranding> branding;
  std::optional<foundation::Decimal> allTimeHigh;
  foundation::Decimal allTimeLow;
  std::optional<foundation::Decimal> fullyDilutedValuation;

  static TokenCoinEntityMetrics decode(const foundation::Decoder& decoder);
};

struct TokenCoinEntity {
  std::string symbol;
  std::string name;
  StockPrice currentPrice;
  TokenCoinEntityMetrics metrics;
  std::string assetPlatformID;
  std::vector<std::string> categories;
  std::string description;
  models::Date lastUpdated;
  // A zone identifier the time-zone database knows; none otherwise.
  std::optional<std::string> timeZone;

  static TokenCoinEntity decode(const foundation::Decoder& decoder);
};

struct Entity {
  std::variant<StockEntity, TokenCoinEntity> value;

  const std::string& symbol() const;
  const std::string& name() const;
  const StockPrice& currentPrice() const;
  // A stock's previous close; none for a token or coin.
  std::optional<foundation::Decimal> previousClose() const;

  static Entity decode(const foundation::Decoder& decoder);
};

// The zone the identifier names, or none ("Mars/Olympus").
std::optional<std::string> knownTimeZone(const std::string& identifier);

}  // namespace zorb::cards
