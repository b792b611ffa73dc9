// FinanceCard: the answer card of market data about one entity (a single
// stock card) or several (a comparison card), decoded strictly from the
// card object beside the envelope's keys: "variant" ("SINGLE" or
// "COMPARISON"), "timeZone" (required text; an identifier no zone has gives
// no zone), "timestamp" (with fraction and zone designator), "created_at"
// (without "Z" after the envelope: a wall-clock time in the card's zone),
// "entity" or "entities", and "chartData". Decoding also finishes the card:
// each price duration carries its movement (stock_durations.h); the percent
// series of a comparison card carry none.
//
// Failures: the JSON decoder's (key not found, value not found, type
// mismatch, data corrupted naming a bad "variant"), and data corrupted
// "Invalid timestamp string format" / "Invalid card date string format"
// for the dates; numbers larger or longer than a price are refused. The
// card is never written back.
//
// Plain values; decode on any thread.
//
//   const FinanceCard* finance = card.payloadAs<FinanceCard>();
//   if (const auto* single = std::get_if<SingleStockCard>(&finance->value)) show(single->entity);
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/cards/card_payload_coders.h"
#include "app/cards/finance_entity.h"
#include "app/cards/stock_durations.h"

namespace zorb::cards {

enum class FinanceCardType { single, comparison };

struct SingleStockChartData {
  std::vector<StockDurationData> priceData;
  std::optional<OneDayData> oneDayData;

  static SingleStockChartData decode(const foundation::Decoder& decoder);
};

struct ComparisonStockChartData {
  std::vector<StockDurationData> priceData;
  std::vector<StockDurationData> percentData;
  std::optional<OneDayData> oneDayPriceData;

  static ComparisonStockChartData decode(const foundation::Decoder& decoder);
};

struct SingleStockCard {
  models::Date createdAt;
  models::Date timestamp;
  std::optional<std::string> timeZone;
  FinanceCardType variant = FinanceCardType::single;
  Entity entity;
  SingleStockChartData chartData;

  static SingleStockCard decode(const foundation::Decoder& decoder);
};

struct ComparisonStockCard {
  models::Date createdAt;
  models::Date timestamp;
  std::optional<std::string> timeZone;
  FinanceCardType variant = FinanceCardType::comparison;
  std::vector<Entity> entities;
  // By entity symbol.
  std::map<std::string, ComparisonStockChartData> chartData;

  static ComparisonStockCard decode(const foundation::Decoder& decoder);
};

struct FinanceCard {
  std::variant<SingleStockCard, ComparisonStockCard> value;

  static FinanceCard decode(const foundation::Decoder& decoder);
};

// The card decoder's coder of "finance_card": decoding only.
CardPayloadCoder financeCardPayloadCoder();

}  // namespace zorb::cards
