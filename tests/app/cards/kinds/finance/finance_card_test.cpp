// Finance cards decoded through the card envelope: the stock and token
// entities, the strict failures with their kinds and descriptions, prices
// kept digit for digit and oversized numbers refused; the duration order,
// the one-day split and the movements; and the exact price arithmetic.
#include "app/cards/kinds/finance/finance_card.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/cards/exact_decimal.h"
#include "app/cards/kinds/finance/finance_card_kind.h"
#include "app/cards/zorb_card_decoder.h"
#include "platform/foundation/coding_error.h"
#include "platform/foundation/json_document.h"

namespace zorb::cards {
namespace {

// Finance cards are decoded as the app decodes them, with the finance kind
// registered.
[[maybe_unused]] const bool kFinanceCardTestKinds = [] {
  // Runs while the file's globals are initialised, before any test body, so the kind is known by
  // the time the first card is decoded. The bool exists only to trigger the call.
  registerCardKind(financeCardKind());
  return true;
}();

using foundation::CodingErrorKind;
using foundation::Decimal;
using foundation::Json;
using Direction = StockDurationData::StockMovementDirection;

// For literals that are known to parse: value() is taken without looking at the result first.
Decimal dec(const char* text) { return Decimal::parse(text).value(); }

Json point(const char* timestamp, double value) { return Json{{"timestamp", timestamp}, {"value", value}}; }

// The price of 103 against a previous close of 100 is what yields the change of 3 in the movement
// test. Optional metrics such as marketCap and branding are left out, and the failure cases add
// them in a wrong form.
Json stock(const char* symbol = "AAPL") {
  return Json{{"assetType", "STOCK"},
              {"symbol", symbol},
              {"name", "Apple Inc."},
              {"currentPrice", {{"value", 103}, {"currency", "USD"}}},
              {"metrics",
               {{"open", 100.5}, {"high", 104}, {"low", 99}, {"yearHigh", 199.62}, {"yearLow", 124.17}, {"prevDayClose", 100}}},
              {"exchange", "NASDAQ"}};
}

// Has no prevDayClose, which is why a coin's one-day series gets the plain first-to-last movement.
// The keys mix camel case and snake case, and the decoder expects them exactly so.
Json token() {
  return Json{{"assetType", "COIN"},
              {"symbol", "BTC"},
              {"name", "Bitcoin"},
              {"currentPrice", {{"value", 64000.5}, {"currency", "USD"}}},
              {"metrics", {{"allTimeLow", 67.81}}},
              {"asset_platform_id", "bitcoin"},
              {"categories", Json::array()},
              {"description", "A coin."},
              {"last_updated", "2024-05-01T12:00:00.000000Z"},
              {"timeZone", "UTC"}};
}

// A one-day series in New York's offset with pre-market, trading and
// after-hours points, and a five-day series.
Json financeSeries() {
  // The 1D points fall one in each part of the day: 08:00, 10:00 and 17:00. The 5D values go 50,
  // 55, 45, so a calculation that wrongly used the middle point would give a different change.
  return Json{{"5D", Json::array({point("2024-04-26T16:00:00-04:00", 50), point("2024-04-29T16:00:00-04:00", 55),
                                  point("2024-04-30T16:00:00-04:00", 45)})},
              {"1D", Json::array({point("2024-05-01T08:00:00-04:00", 101), point("2024-05-01T10:00:00-04:00", 102.5),
                                  point("2024-05-01T17:00:00-04:00", 102)})}};
}

// The valid base card that the tests copy and alter. It has to decode as it stands, otherwise a
// failure case could fail for a reason other than its own edit.
Json singleCard() {
  return Json{{"id", "fin-1"},
              {"cardType", "finance_card"},
              {"created_at", "2024-05-01T12:00:00.000000Z"},
              {"variant", "SINGLE"},
              {"timeZone", "America/New_York"},
              {"timestamp", "2024-05-01T12:00:00.000000-04:00"},
              {"entity", stock()},
              {"chartData", {{"price_data", financeSeries()}}}};
}

// Holds either a card or an error kind with its message, never both. finance() is null after a
// failure, and its pointer is meant to be used while this Outcome is still alive.
struct Outcome {
  std::optional<models::ZorbCard> card;
  std::optional<CodingErrorKind> kind;
  std::string message;
  const FinanceCard* finance() const { return card ? card->payloadAs<FinanceCard>() : nullptr; }
};

// The date passed in is fixed at the epoch, so no result depends on the clock. The decoder is
// built on the first call, which comes after the finance kind has been registered.
Outcome decode(const std::string& text) {
  static const ZorbCardDecoder decoder;
  auto result = decoder.fromJSONString(text, models::Date::fromUnixSeconds(0));
  if (result) return {*result, std::nullopt, {}};
  return {std::nullopt, foundation::codingErrorKind(result.error()), result.error().message()};
}
// Goes through text, so edited trees take the same parsing path as real card data.
Outcome decode(const Json& tree) { return decode(tree.dump()); }

TEST(FinanceCardTest, BadPayloadsFailWithTheirKindAndDescription) {
  struct Case {
    const char* name;
    // Applied to a fresh card for each case, so one edit cannot leak into the next.
    std::function<void(Json&)> edit;
    CodingErrorKind kind;
    const char* part;  // of the message
  };
  // Three date rules meet here. The card's timestamp needs a zone, created_at refuses an offset,
  // and a chart point refuses fractional seconds. The cases also separate a missing key, reported
  // as kKeyNotFound, from a key that is present but null, reported as kValueNotFound.
  const Case cases[] = {
      {"variant in lower case", [](Json& j) { j["variant"] = "single"; }, CodingErrorKind::kDataCorrupted, "single"},
      {"no variant", [](Json& j) { j.erase("variant"); }, CodingErrorKind::kKeyNotFound, "variant"},
      {"entities on a single card",
       [](Json& j) {
         // The entity has to be copied into the array before it is erased.
         j["entities"] = Json::array({j["entity"]});
         j.erase("entity");
       },
       CodingErrorKind::kKeyNotFound, "entity"},
      {"null timeZone", [](Json& j) { j["timeZone"] = nullptr; }, CodingErrorKind::kValueNotFound, "timeZone"},
      {"timestamp without zone", [](Json& j) { j["timestamp"] = "2024-05-01T12:00:00.000000"; },
       CodingErrorKind::kDataCorrupted, "Invalid timestamp string format"},
      {"created_at with an offset", [](Json& j) { j["created_at"] = "2024-05-01T12:00:00.000000+02:00"; },
       CodingErrorKind::kDataCorrupted, "created_at"},
      {"point with fractional seconds",
       [](Json& j) { j["chartData"]["price_data"]["1D"][0]["timestamp"] = "2024-05-01T08:00:00.5-04:00"; },
       CodingErrorKind::kDataCorrupted, "Invalid card date string format"},
      {"point value as text", [](Json& j) { j["chartData"]["price_data"]["1D"][0]["value"] = "101"; },
       CodingErrorKind::kTypeMismatch, "value"},
      {"asset type in lower case", [](Json& j) { j["entity"]["assetType"] = "stock"; },
       CodingErrorKind::kDataCorrupted, "stock"},
      {"stock market cap as a number", [](Json& j) { j["entity"]["metrics"]["marketCap"] = 3e12; },
       CodingErrorKind::kTypeMismatch, "marketCap"},
      {"branding without icon_url",
       [](Json& j) { j["entity"]["metrics"]["branding"] = {{"logo_url", "https://example.com/l.png"}}; },
       CodingErrorKind::kKeyNotFound, "icon_url"},
      {"token without allTimeLow",
       [](Json& j) {
         // Puts in a complete token first, so the missing allTimeLow is the only thing wrong with
         // it.
         j["entity"] = token();
         j["entity"]["metrics"].erase("allTimeLow");
       },
       CodingErrorKind::kKeyNotFound, "allTimeLow"},
      {"token last_updated in another form",
       [](Json& j) {
         j["entity"] = token();
         j["entity"]["last_updated"] = "yesterday";
       },
       CodingErrorKind::kDataCorrupted, "Invalid card date string format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Json tree = singleCard();
    c.edit(tree);
    Outcome out = decode(tree);
    ASSERT_FALSE(out.card);
    // out.kind is optional, so an error that carries no coding kind fails here too.
    EXPECT_EQ(out.kind, c.kind) << out.message;
    EXPECT_NE(out.message.find(c.part), std::string::npos) << out.message;
    // Every case must name the card's id, wherever in the tree the decoding failed.
    EXPECT_NE(out.message.find("fin-1"), std::string::npos) << "the card is named: " << out.message;
  }
}

TEST(FinanceCardTest, PricesKeepEveryDigitAndOversizedNumbersAreRefused) {
  const std::string card = singleCard().dump();
  // Depends on dump() writing no spaces and on value coming first inside currentPrice. The
  // assertion below catches a change in either, before replace() is given a position that does not
  // exist.
  const std::string marker = "\"currentPrice\":{\"value\":103";
  ASSERT_NE(card.find(marker), std::string::npos);
  // Splices the number into the text because setting it through the tree would turn it into a
  // double, and a double cannot hold 12345678901234567890.25 exactly.
  auto withPrice = [&](const std::string& number) {
    std::string text = card;
    text.replace(text.find(marker), marker.size(), "\"currentPrice\":{\"value\":" + number);
    return decode(text);
  };
  Outcome exact = withPrice("12345678901234567890.25");
  ASSERT_TRUE(exact.card) << exact.message;
  // Refers into exact's card, so exact has to stay alive while it is used.
  const auto& single = std::get<SingleStockCard>(exact.finance()->value);
  EXPECT_EQ(single.entity.currentPrice().value.text(), "12345678901234567890.25");

  // Numbers a double can hold but a price cannot: refused by name.
  for (const std::string& huge : {std::string(300, '9'), std::string("1e300"), std::string("1e-90")}) {
    Outcome out = withPrice(huge);
    ASSERT_FALSE(out.card) << huge.substr(0, 20);
    EXPECT_EQ(out.kind, CodingErrorKind::kDataCorrupted);
    // The message must give the path to the number, not only the fact that it was refused.
    EXPECT_NE(out.message.find("currentPrice.value"), std::string::npos) << out.message;
  }
  // Beyond any double the JSON text itself is refused.
  for (const std::string& huge : {std::string("1e999999999"), std::string(3000, '9')}) {
    EXPECT_FALSE(withPrice(huge).card) << huge.substr(0, 20);
  }
}

TEST(FinanceCardTest, SingleCardCarriesOrderedDurationsOneDaySplitAndMovements) {
  Json tree = singleCard();
  // MAX has a single point and 2Y has none, which adds a duration with an empty series to the two
  // in the base card.
  tree["chartData"]["price_data"]["MAX"] = Json::array({point("2020-01-01T16:00:00Z", 10)});
  tree["chartData"]["price_data"]["2Y"] = Json::array();
  Outcome out = decode(tree);
  ASSERT_TRUE(out.card) << out.message;
  const auto& card = std::get<SingleStockCard>(out.finance()->value);
  std::vector<std::string> labels;
  for (const auto& d : card.chartData.priceData) labels.push_back(d.durationLabel);
  // The order is neither alphabetical nor by length of time, as 2Y comes after MAX. The indexes
  // used below depend on it: 0 is 1D, 1 is 5D and 3 is 2Y.
  EXPECT_EQ(labels, (std::vector<std::string>{"1D", "5D", "MAX", "2Y"}));
  EXPECT_EQ(card.timeZone, "America/New_York");
  // "created_at" without "Z" is read in the card's zone: noon in New York.
  EXPECT_EQ(card.createdAt, models::Date::fromUnixSeconds(1714579200));

  // Stops here when the split is missing, since the lines below dereference it.
  ASSERT_TRUE(card.chartData.oneDayData);
  EXPECT_EQ(card.chartData.oneDayData->preMarket.size(), 1u);
  EXPECT_EQ(card.chartData.oneDayData->today.size(), 1u);
  EXPECT_EQ(card.chartData.oneDayData->afterHours.size(), 1u);

  // 1D with a previous close: 100 -> 101 before the open, 100 -> 103 now,
  // 103 -> 102 after hours.
  const auto& first = std::get<StockDurationData::FirstDay>(*card.chartData.priceData[0].movement);
  EXPECT_EQ(first.preMarket->amountChange, dec("1"));
  // Percentages are fractions: 1 / 100 is 0.01, not 1.
  EXPECT_DOUBLE_EQ(first.preMarket->percentageChange, 0.01);
  // Taken from the current price, 103 - 100. The last trading point of 102.5 is not used.
  EXPECT_EQ(first.today->amountChange, dec("3"));
  EXPECT_EQ(first.today->direction, Direction::up);
  EXPECT_EQ(first.afterHours->amountChange, dec("-1"));
  // The base is the current price of 103, not the previous close, so the result is -1 / 103.
  EXPECT_DOUBLE_EQ(first.afterHours->percentageChange, -1.0 / 103);
  EXPECT_EQ(first.afterHours->direction, Direction::down);
  // 5D: first to last point, the middle one ignored.
  const auto& five = std::get<StockDurationData::OtherDay>(*card.chartData.priceData[1].movement);
  EXPECT_EQ(five.current->amountChange, dec("-5"));
  // -5 over the first point's 50 is -0.1.
  EXPECT_DOUBLE_EQ(five.current->percentageChange, -0.1);
  EXPECT_EQ(five.afterHours->amountChange, dec("-1")) << "every duration shares the after-hours change";
  // The helper reads the same pair out of either kind of movement. Its first member is the current
  // change, here the 5D fall.
  EXPECT_EQ(currentAndAfterHours(card.chartData.priceData[1].movement).first->direction, Direction::down);
  // A movement is still present for the empty 2Y series. Only its current change is missing.
  EXPECT_FALSE(std::get<StockDurationData::OtherDay>(*card.chartData.priceData[3].movement).current)
      << "no points, no change";
}

TEST(FinanceCardTest, ComparisonCardsMoveOnlyMatchedPriceSeries) {
  Json tree = singleCard();
  tree["variant"] = "COMPARISON";
  tree.erase("entity");
  // The entities and the chart members overlap only in part. AAPL and BTC are in both, MSFT has no
  // chart, and NVDA has a chart but no entity.
  tree["entities"] = Json::array({stock("AAPL"), token(), stock("MSFT")});
  // Both series hold the same points, so the missing movement on percentData cannot be put down to
  // missing data.
  const Json member{{"price_data", financeSeries()}, {"percent_data", financeSeries()}};
  tree["chartData"] = {{"AAPL", member}, {"BTC", member}, {"NVDA", member}};
  Outcome out = decode(tree);
  ASSERT_TRUE(out.card) << out.message;
  const auto& card = std::get<ComparisonStockCard>(out.finance()->value);
  ASSERT_EQ(card.entities.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<TokenCoinEntity>(card.entities[1].value));
  EXPECT_TRUE(std::holds_alternative<StockDurationData::FirstDay>(*card.chartData.at("AAPL").priceData[0].movement));
  EXPECT_TRUE(std::holds_alternative<StockDurationData::OtherDay>(*card.chartData.at("BTC").priceData[0].movement))
      << "a coin has no previous close";
  EXPECT_FALSE(card.chartData.at("NVDA").priceData[0].movement) << "no entity, no movement";
  EXPECT_FALSE(card.chartData.at("AAPL").percentData[0].movement);
  // An entity without a chart gets no member at all, not an empty one.
  EXPECT_EQ(card.chartData.count("MSFT"), 0u);
}

// The limits are 09:30:00, which already counts as trading, and 16:00:00, which already counts as
// after hours. The clock time is read as written with its offset: 09:29 at +05:30 is 03:59 UTC,
// yet it is pre-market because 09:29 comes before 09:30.
TEST(FinanceCardTest, OneDaySplitFollowsEachPointsOwnOffset) {
  struct Case {
    const char* timestamp;
    int bucket;  // 0 pre-market, 1 today, 2 after hours
  };
  const Case cases[] = {
      {"2024-05-01T09:29:59-05:00", 0}, {"2024-05-01T09:30:00-05:00", 1}, {"2024-05-01T15:59:59-05:00", 1},
      {"2024-05-01T16:00:00-05:00", 2}, {"2024-05-01T09:29:00+05:30", 0}, {"2024-05-01T10:00:00Z", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.timestamp);
    foundation::JsonDocument doc = foundation::parseJson(Json{{"1D", Json::array({point(c.timestamp, 1)})}}.dump()).value();
    foundation::DecodingOptions options;
    // Decodes the series directly, without a card around it. The state only points to the options
    // and the document, so both must outlive the decoder, and a failure is left in state.error.
    foundation::detail::DecodingState state;
    state.options = &options;
    state.document = &doc;
    const StockSeries s = foundation::Decoder(doc.value, state).decode<StockSeries>();
    ASSERT_FALSE(state.error);
    const OneDayData split = makeOneDayData(s);
    // Listed in the order of the bucket numbers, so c.bucket can serve as the index.
    const std::size_t sizes[] = {split.preMarket.size(), split.today.size(), split.afterHours.size()};
    EXPECT_EQ(sizes[c.bucket], 1u);
  }
}

TEST(FinanceCardTest, ExactArithmetic) {
  struct Diff {
    const char* a;
    const char* b;
    const char* difference;
  };
  // Results come back in plain notation without spare digits: 1e3 - 0.001 is 999.999, taking .25
  // from a number ending in .25 leaves no fraction, and -5 - -5 is 0 with no minus sign.
  for (const Diff& d : {Diff{"103", "100", "3"}, Diff{"0.1", "0.3", "-0.2"}, Diff{"1e3", "0.001", "999.999"},
                        Diff{"12345678901234567890.25", "0.25", "12345678901234567890"}, Diff{"-5", "-5", "0"}}) {
    EXPECT_EQ(decimalDifference(dec(d.a), dec(d.b)).text(), d.difference) << d.a << " - " << d.b;
  }
  EXPECT_DOUBLE_EQ(decimalQuotient(dec("1"), dec("3")), 1.0 / 3);
  EXPECT_DOUBLE_EQ(decimalQuotient(dec("-1"), dec("103")), -1.0 / 103);
  EXPECT_TRUE(std::isnan(decimalQuotient(dec("0"), dec("0"))));
  // A zero divisor gives NaN even when the dividend is not zero, where plain double division would
  // give infinity. The spelling 0.000 counts as zero too.
  EXPECT_TRUE(std::isnan(decimalQuotient(dec("5"), dec("0.000"))));
  // Compares by value, so differing digits and exponents for the same number are equal.
  EXPECT_EQ(compareDecimals(dec("1.50"), dec("15e-1")), 0);
  EXPECT_EQ(compareDecimals(dec("-2"), dec("-1.999")), -1);
  struct Round {
    const char* value;
    const char* up;
    const char* down;
  };
  // True rounds toward positive infinity and false toward negative infinity, not away from zero
  // and toward it: -2.1 goes up to -2 and down to -3. Rounding -0.5 up gives 0 without a sign.
  for (const Round& r : {Round{"2.1", "3", "2"}, Round{"-2.1", "-2", "-3"}, Round{"7", "7", "7"}, Round{"-0.5", "0", "-1"}}) {
    EXPECT_EQ(roundedToWhole(dec(r.value), true).text(), r.up) << r.value;
    EXPECT_EQ(roundedToWhole(dec(r.value), false).text(), r.down) << r.value;
  }
  // A zero base: amount and direction as usual, the percentage not a number.
  auto zero = StockDurationData::StockMovementData::change(dec("0"), dec("0"));
  ASSERT_TRUE(zero);
  // NaN is not equal even to itself, so this needs isnan and not an equality check.
  EXPECT_TRUE(std::isnan(zero->percentageChange));
  EXPECT_EQ(zero->direction, Direction::noChange);
}

}  // namespace
}  // namespace zorb::cards
