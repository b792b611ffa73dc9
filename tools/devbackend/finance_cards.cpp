/*
 * Builds a fixed set of finance cards as JSON text when the prompt asks for them. Small helpers
 * make the parts: one writes timestamps, one turns a base and a drift into points, and others
 * collect those points under duration labels. The card function then joins a shared header, an
 * entity and the chart data, and serialises each card. No randomness or clock is used, so the same
 * prompt gives the same cards in the same order.
 */
#include "tools/devbackend/finance_cards.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>

#include <nlohmann/json.hpp>

namespace zorb::devbackend {

namespace {

using Json = nlohmann::ordered_json;

bool financeHas(const std::string& lower, const char* word) { return lower.find(word) != std::string::npos; }

// "2024-05-01T<hh>:<mm>:00<offset>".
std::string at(int day, int hour, int minute, const char* offset) {
  // The text is 25 characters with an offset such as "-04:00", so 40 bytes leave room for it and
  // the terminator.
  char text[40];
  std::snprintf(text, sizeof text, "2024-05-%02dT%02d:%02d:00%s", day, hour, minute, offset);
  return text;
}

// A price path around `base`, one point per step, in the server's form.
Json path(double base, double drift, int count, const std::function<std::string(int)>& time) {
  Json points = Json::array();
  for (int i = 0; i < count; ++i) {
    // A straight line plus a sine swing of one percent of the base, rounded to cents. With base
    // 169.3 and drift 0.03, point 0 is 169.3 and point 1 is 170.66.
    const double value = std::round((base + drift * i + std::sin(i * 0.9) * base * 0.01) * 100) / 100;
    points.push_back({{"timestamp", time(i)}, {"value", value}});
  }
  return points;
}

// Price series for every duration: "1D" from 04:00 to 19:30 in New York
// (pre-market, trading hours and after hours), the longer ones daily.
Json priceSeries(double base, double drift) {
  Json series;
  // Two points an hour: i = 0 is 04:00, i = 1 is 04:30 and i = 31 is 19:30. The drift is divided
  // by 20 because these steps are half hours, not days.
  series["1D"] = path(base, drift / 20, 32, [](int i) { return at(1, 4 + i / 2, (i % 2) * 30, "-04:00"); });
  series["5D"] = path(base * 0.98, drift, 5, [](int i) { return at(i + 1, 16, 0, "-04:00"); });
  // The remainder keeps the day between 1 and 28, so the date is valid for any index.
  series["1M"] = path(base * 0.95, drift, 22, [](int i) { return at(1 + i % 28, 16, 0, "-04:00"); });
  series["1Y"] = path(base * 0.8, drift * 2, 52, [](int i) { return at(1 + i % 28, 16, 0, "-04:00"); });
  return series;
}

// A coin's price series: it trades round the clock, so its "1D" runs from
// midnight to the card's time in UTC, half-hourly, and holds no session's
// close (no after-hours points); the longer ones as a stock's.
Json coinPriceSeries(double base, double drift) {
  Json series = priceSeries(base, drift);
  // Replaces the stock's "1D" entry and leaves the other durations alone. Index 23 gives the last
  // point, 11:30 UTC.
  series["1D"] = path(base, drift / 20, 24, [](int i) { return at(1, i / 2, (i % 2) * 30, "+00:00"); });
  return series;
}

Json percentSeries(double drift) {
  Json series;
  for (const char* label : {"1D", "5D", "1M", "1Y"}) {
    // With base 0 the sine term vanishes and only the line is left: drift 0.2 gives 0, 0.2, 0.4
    // and so on up to 2.2.
    series[label] = path(0, drift, 12, [](int i) { return at(1 + i % 28, 16, 0, "-04:00"); });
  }
  return series;
}

// The day and year figures are scaled from the two prices and not rounded, while the market cap
// and the ratio are the same for every stock.
Json stock(const char* symbol, const char* name, double price, double previousClose) {
  return Json{{"assetType", "STOCK"},
              {"symbol", symbol},
              {"name", name},
              {"currentPrice", {{"value", price}, {"currency", "USD"}}},
              {"metrics",
               {{"open", previousClose},
                {"high", price * 1.02},
                {"low", previousClose * 0.98},
                {"marketCap", "2.9T"},
                {"yearHigh", price * 1.3},
                {"yearLow", price * 0.7},
                {"peRatio", 28.4},
                {"prevDayClose", previousClose}}},
              {"exchange", "NASDAQ"}};
}

// Holds only what the cards share; the caller must add "entity" or "entities" and "chartData".
Json financeCard(const char* id, const char* variant) {
  return Json{{"id", id},
              {"cardType", "finance_card"},
              {"created_at", "2024-05-01T12:00:00.000000Z"},
              {"variant", variant},
              {"timeZone", "America/New_York"},
              {"timestamp", "2024-05-01T12:00:00.000000-04:00"}};
}

}  // namespace

std::vector<std::string> financeCardsFor(const std::string& prompt) {
  std::string lower = prompt;
  // The character goes through unsigned char because tolower is undefined for negative values,
  // which bytes of UTF-8 text can be.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::vector<std::string> cards;
  // "badcard" alone gives nothing, since this test comes before it.
  if (!financeHas(lower, "financecard")) return cards;

  Json single = financeCard("finance-stock", "SINGLE");
  single["entity"] = stock("AAPL", "Apple Inc.", 171.48, 169.3);
  Json series = priceSeries(169.3, 0.6);
  series["MAX"] = Json::array();  // a duration without points
  single["chartData"] = {{"price_data", series}};
  cards.push_back(single.dump());

  Json coin = financeCard("finance-coin", "SINGLE");
  coin["entity"] = {{"assetType", "COIN"},
                    {"symbol", "BTC"},
                    {"name", "Bitcoin"},
                    {"currentPrice", {{"value", 64012.55}, {"currency", "USD"}}},
                    {"metrics", {{"marketCap", 1260000000000}, {"allTimeHigh", 73750.07}, {"allTimeLow", 67.81}}},
                    {"asset_platform_id", "bitcoin"},
                    {"categories", {"Cryptocurrency", "Layer 1 (L1)"}},
                    {"description", "The first decentralised digital currency."},
                    {"last_updated", "2024-05-01T11:58:00.000000"},
                    {"timeZone", "UTC"}};
  coin["chartData"] = {{"price_data", coinPriceSeries(62000, 90)}};
  cards.push_back(coin.dump());

  Json comparison = financeCard("finance-comparison", "COMPARISON");
  // The elements are objects, not name and value pairs, so the braces make a JSON array.
  comparison["entities"] = {stock("AAPL", "Apple Inc.", 171.48, 169.3), stock("MSFT", "Microsoft", 402.2, 405.1),
                            stock("NVDA", "NVIDIA", 858.17, 830.41)};
  // A comparison has one more level than a single card: its series sit under the stock's symbol,
  // which must match the symbols in "entities".
  comparison["chartData"] = {{"AAPL", {{"price_data", priceSeries(169.3, 0.6)}, {"percent_data", percentSeries(0.2)}}},
                             {"MSFT", {{"price_data", priceSeries(405.1, -0.4)}, {"percent_data", percentSeries(-0.1)}}},
                             {"NVDA", {{"price_data", priceSeries(830.41, 2.5)}, {"percent_data", percentSeries(0.5)}}}};
  cards.push_back(comparison.dump());

  if (financeHas(lower, "badcard")) {
    // Each malformed card is a copy of the valid stock card with its own id and one broken field,
    // so a rejection can be traced to that field.
    Json variant = single;
    variant["id"] = "finance-bad-variant";
    // The valid spelling is "SINGLE"; only the letter case differs.
    variant["variant"] = "single";
    cards.push_back(variant.dump());
    Json price = single;
    price["id"] = "finance-bad-price";
    price["entity"]["currentPrice"]["value"] = "171.48";
    cards.push_back(price.dump());
    Json point = single;
    point["id"] = "finance-bad-point";
    // Only the first point loses its offset; the other 31 stay well formed.
    point["chartData"]["price_data"]["1D"][0]["timestamp"] = "2024-05-01T04:00:00";
    cards.push_back(point.dump());
  }
  return cards;
}

}  // namespace zorb::devbackend
