/*
 * Decodes the entity of a finance card from one JSON object. Entity::decode reads "assetType" and
 * passes the same decoder to the stock or the token/coin reader, which pulls in the nested price,
 * metrics and branding objects through their own decode functions. Errors are recorded on the
 * decoder, not thrown or returned, so a failed decode still returns a partly filled value. Callers
 * must check failed() before using what they got.
 */
#include "app/cards/finance_entity.h"

#include <unicode/timezone.h>

#include <memory>

#include "app/cards/card_dates.h"
#include "platform/foundation/json_coding.h"
#include "app/cards/stock_durations.h"
#include "platform/foundation/url.h"

namespace zorb::cards {

namespace {

using foundation::CodingErrorKind;
using foundation::KeyedDecoder;

// A string that must parse as a URL; kept as its text.
std::string requireURL(const KeyedDecoder& d, std::string_view key) {
  // The failed() test comes first so that a missing or mistyped key keeps its own error and is not
  // also reported as an invalid URL.
  std::string text = d.require<std::string>(key);
  if (!d.failed() && !foundation::Url::parse(text)) d.fail(key, CodingErrorKind::kDataCorrupted, "Invalid URL string.");
  return text;
}

}  // namespace

std::optional<std::string> knownTimeZone(const std::string& identifier) {
  // ICU answers an identifier it doesn't know with its "unknown" zone instead of null, so a null
  // test alone would let bad names through. The caller owns the zone ICU creates, hence the
  // unique_ptr.
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(identifier)));
  if (!zone || *zone == icu::TimeZone::getUnknown()) return std::nullopt;
  // The text comes back as it was given, not in ICU's canonical spelling.
  return identifier;
}

StockPrice StockPrice::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  StockPrice p;
  p.value = requirePrice(d, "value");
  p.currency = d.require<std::string>("currency");
  return p;
}

StockEntityBranding StockEntityBranding::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  StockEntityBranding b;
  b.logoURL = requireURL(d, "logo_url");
  b.iconURL = requireURL(d, "icon_url");
  return b;
}

StockEntityMetrics StockEntityMetrics::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  StockEntityMetrics m;
  m.open = requirePrice(d, "open");
  m.high = requirePrice(d, "high");
  m.low = requirePrice(d, "low");
  // Read as text and kept unparsed; a token's "marketCap" goes through decodeOptionalPrice into a
  // decimal instead.
  m.marketCap = d.optional<std::string>("marketCap");
  m.yearHigh = requirePrice(d, "yearHigh");
  m.yearLow = requirePrice(d, "yearLow");
  m.branding = d.optional<StockEntityBranding>("branding");
  m.peRatio = d.optional<double>("peRatio");
  m.dividendYield = decodeOptionalPrice(d, "dividendYield");
  m.prevDayClose = decodeOptionalPrice(d, "prevDayClose");
  return m;
}

StockEntity StockEntity::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  StockEntity s;
  s.symbol = d.require<std::string>("symbol");
  s.name = d.require<std::string>("name");
  s.currentPrice = d.require<StockPrice>("currentPrice");
  s.metrics = d.require<StockEntityMetrics>("metrics");
  s.exchange = d.require<std::string>("exchange");
  return s;
}

TokenCoinEntityBranding TokenCoinEntityBranding::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  TokenCoinEntityBranding b;
  b.vaneHandle = d.require<std::string>("vane_handle");
  b.imageURL = requireURL(d, "image_url");
  return b;
}

TokenCoinEntityMetrics TokenCoinEntityMetrics::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  TokenCoinEntityMetrics m;
  // A bare amount that may be absent, separate from the required "currentPrice" object of
  // TokenCoinEntity, which carries the currency too.
  m.currentPrice = decodeOptionalPrice(d, "currentPrice");
  m.marketCap = decodeOptionalPrice(d, "marketCap");
  m.branding = d.optional<TokenCoinEntityBranding>("branding");
  m.allTimeHigh = decodeOptionalPrice(d, "allTimeHigh");
  m.allTimeLow = requirePrice(d, "allTimeLow");
  m.fullyDilutedValuation = decodeOptionalPrice(d, "fullyDilutedValuation");
  return m;
}

TokenCoinEntity TokenCoinEntity::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  TokenCoinEntity t;
  t.symbol = d.require<std::string>("symbol");
  t.name = d.require<std::string>("name");
  t.currentPrice = d.require<StockPrice>("currentPrice");
  t.metrics = d.require<TokenCoinEntityMetrics>("metrics");
  t.assetPlatformID = d.require<std::string>("asset_platform_id");
  t.categories = d.require<std::vector<std::string>>("categories");
  t.description = d.require<std::string>("description");
  // "timeZone" must be present, but an unknown name in it is no error: "Mars/Olympus" just leaves
  // t.timeZone empty.
  const std::string zone = d.require<std::string>("timeZone");
  if (d.failed()) return t;
  t.timeZone = knownTimeZone(zone);
  const std::string updated = d.require<std::string>("last_updated");
  if (d.failed()) return t;
  // The date parser gets the zone text as sent, even when knownTimeZone has turned it down.
  std::optional<models::Date> at = parseCardDate(updated, zone);
  if (!at) {
    // Reported on the decoder of the whole object, so the error names no key, unlike those of
    // requireURL.
    decoder.fail(CodingErrorKind::kDataCorrupted, "Invalid card date string format");
    return t;
  }
  t.lastUpdated = *at;
  return t;
}

const std::string& Entity::symbol() const {
  // The lambda spells out its reference return type: with a deduced one it would return a copy,
  // and the method a reference to a dead temporary. The same holds for name() and currentPrice().
  // The reference is good as long as this entity lives and keeps its value.
  return std::visit([](const auto& e) -> const std::string& { return e.symbol; }, value);
}
const std::string& Entity::name() const {
  return std::visit([](const auto& e) -> const std::string& { return e.name; }, value);
}
const StockPrice& Entity::currentPrice() const {
  return std::visit([](const auto& e) -> const StockPrice& { return e.currentPrice; }, value);
}
// Also none for a stock whose "prevDayClose" was absent, so an empty result doesn't prove that
// this is a token or coin.
std::optional<foundation::Decimal> Entity::previousClose() const {
  if (const auto* stock = std::get_if<StockEntity>(&value)) return stock->metrics.prevDayClose;
  return std::nullopt;
}

Entity Entity::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  const std::string type = d.require<std::string>("assetType");
  if (d.failed()) return {};
  // The entity's fields sit beside "assetType" in one object, so the decoder is passed on as it
  // is. The match is exact: "stock" in lower case fails.
  if (type == "STOCK") return {StockEntity::decode(decoder)};
  if (type == "TOKEN" || type == "COIN") return {TokenCoinEntity::decode(decoder)};
  d.fail("assetType", CodingErrorKind::kDataCorrupted,
         "Cannot initialize FinancialAssetType from invalid String value " + type);
  // A default Entity holds an empty StockEntity, the variant's first alternative; only the
  // decoder's failed state tells it from a real stock.
  return {};
}

}  // namespace zorb::cards
