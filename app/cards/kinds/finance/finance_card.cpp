/*
 * Decodes finance cards, single or comparison, and derives their chart data on the way.
 * FinanceCard::decode picks the card type from "variant" and passes the same decoder on; the card
 * reads its shared header, then its entities and charts, and last computes the price movements,
 * which need both. A failure is recorded on the decoder and the functions return early with a
 * partly filled card, so each step checks failed() before it uses earlier values.
 */
#include "app/cards/kinds/finance/finance_card.h"

#include "app/cards/card_dates.h"
#include "platform/foundation/json_coding.h"

namespace zorb::cards {

namespace {

using foundation::CodingErrorKind;
using foundation::KeyedDecoder;

// The fields every card shares, in the order they are read: "timeZone",
// "timestamp", "created_at", "variant". False once decoding has failed.
template <class Card>
bool decodeHeader(const foundation::Decoder& decoder, Card& card) {
  KeyedDecoder d(decoder);
  const std::string zone = d.require<std::string>("timeZone");
  // The early returns keep the parsers below from running on text that was never read, which would
  // add a misleading format error.
  if (d.failed()) return false;
  card.timeZone = knownTimeZone(zone);
  const std::string timestamp = d.require<std::string>("timestamp");
  if (d.failed()) return false;
  // The two parsers get different zones when the name is unknown: for "Mars/Olympus" this one gets
  // an empty string, while parseCardDate below gets the name as sent.
  Result<models::Date> at = parseCardTimestamp(timestamp, card.timeZone.value_or(std::string()));
  if (!at) {
    decoder.fail(CodingErrorKind::kDataCorrupted, "Invalid timestamp string format");
    return false;
  }
  card.timestamp = *at;
  const std::string created = d.require<std::string>("created_at");
  if (d.failed()) return false;
  std::optional<models::Date> createdAt = parseCardDate(created, zone);
  if (!createdAt) {
    decoder.fail(CodingErrorKind::kDataCorrupted, "Invalid card date string format");
    return false;
  }
  card.createdAt = *createdAt;
  return !d.failed();
}

// On failure `single` is only a filler, so callers check failed() before relying on the result.
// The match is exact: "single" in lower case is an error.
FinanceCardType requireVariant(const KeyedDecoder& d) {
  const std::string text = d.require<std::string>("variant");
  if (d.failed()) return FinanceCardType::single;
  if (text == "SINGLE") return FinanceCardType::single;
  if (text == "COMPARISON") return FinanceCardType::comparison;
  d.fail("variant", CodingErrorKind::kDataCorrupted, "Cannot initialize FinanceCardType from invalid String value " + text);
  return FinanceCardType::single;
}

}  // namespace

SingleStockChartData SingleStockChartData::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  SingleStockChartData data;
  const StockSeries series = d.require<StockSeries>("price_data");
  if (d.failed()) return data;
  // One series feeds both the one-day data and the sorted list of durations. Movements are not
  // computed here, because the prices they need belong to the entity, outside this object.
  data.oneDayData = makeOneDayData(series);
  data.priceData = StockDurationData::sortedList(series);
  return data;
}

ComparisonStockChartData ComparisonStockChartData::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  ComparisonStockChartData data;
  const StockSeries prices = d.require<StockSeries>("price_data");
  // The percent series gets a sorted list only; one-day data and movements come from the prices.
  const StockSeries percents = d.require<StockSeries>("percent_data");
  if (d.failed()) return data;
  data.oneDayPriceData = makeOneDayData(prices);
  data.priceData = StockDurationData::sortedList(prices);
  data.percentData = StockDurationData::sortedList(percents);
  return data;
}

SingleStockCard SingleStockCard::decode(const foundation::Decoder& decoder) {
  SingleStockCard card;
  if (!decodeHeader(decoder, card)) return card;
  KeyedDecoder d(decoder);
  // Read again although FinanceCard::decode has seen it, since the card stores it and can also be
  // decoded on its own.
  card.variant = requireVariant(d);
  card.entity = d.require<Entity>("entity");
  card.chartData = d.require<SingleStockChartData>("chartData");
  if (d.failed()) return card;
  // Runs after the failed() check because it needs a real current price. The previous close may be
  // none, as for a token or coin.
  computeMovements(card.chartData.priceData, card.chartData.oneDayData, card.entity.currentPrice().value,
                   card.entity.previousClose());
  return card;
}

ComparisonStockCard ComparisonStockCard::decode(const foundation::Decoder& decoder) {
  ComparisonStockCard card;
  if (!decodeHeader(decoder, card)) return card;
  KeyedDecoder d(decoder);
  card.variant = requireVariant(d);
  card.entities = d.require<std::vector<Entity>>("entities");
  card.chartData = d.require<std::map<std::string, ComparisonStockChartData>>("chartData");
  if (d.failed()) return card;
  for (const Entity& entity : card.entities) {
    // Charts are keyed by symbol. An entity without a chart is skipped and doesn't fail the card,
    // and a chart whose symbol no entity has keeps its data without computed movements.
    auto it = card.chartData.find(entity.symbol());
    if (it == card.chartData.end()) continue;
    computeMovements(it->second.priceData, it->second.oneDayPriceData, entity.currentPrice().value,
                     entity.previousClose());
  }
  return card;
}

FinanceCard FinanceCard::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  const FinanceCardType type = requireVariant(d);
  // A bad variant stops decoding before any header field is read.
  if (d.failed()) return {};
  if (type == FinanceCardType::single) return {SingleStockCard::decode(decoder)};
  return {ComparisonStockCard::decode(decoder)};
}

CardPayloadCoder financeCardPayloadCoder() {
  return {[](const foundation::Decoder& decoder) -> std::shared_ptr<const models::ZorbCardPayload> {
            FinanceCard card = FinanceCard::decode(decoder);
            // The card may be half filled at this point, so a failure yields no payload at all.
            if (decoder.failed()) return nullptr;
            return models::makeCardPayload(std::move(card));
          },
          [](const models::ZorbCardPayload&, foundation::Encoder& encoder) {
            // Encoding fails outright, so a finance card can't be saved through this coder.
            encoder.fail(foundation::CodingErrorKind::kInvalidValue, "Finance cards are not written back");
          }};
}

}  // namespace zorb::cards
