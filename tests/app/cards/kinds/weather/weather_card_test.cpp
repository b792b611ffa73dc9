/*
 * Decodes weather cards from JSON, encodes them again and checks both the values and the errors.
 * Most tests start from one sample tree, change a few keys and pass it through a shared decoder as
 * text, so parsing is covered too. Failures come back as an error kind and a message holding the
 * key path, which the tests compare instead of catching exceptions. The stored text form is pinned
 * by a file of expected lines, so a change in how cards are written shows up there.
 */
#include "app/cards/kinds/weather/weather_card.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <nlohmann/json.hpp>

#include "app/cards/kinds/weather/weather_card_kind.h"
#include "app/cards/zorb_card_error.h"
#include "app/cards/kinds/weather/weather_sample_cards.h"
#include "app/cards/wire_forms.h"
#include "platform/foundation/coding_error.h"

namespace zorb::weather {
namespace {

using foundation::CodingErrorKind;
using foundation::Json;

// The tests rely on these sizes: they edit days 0 to 2 by index and expect 30 hours after a round
// trip.
SampleWeather sample() {
  SampleWeather s;
  const Date start = Date::fromUnixSeconds(1714514400);  // 2024-05-01T00:00:00+02:00
  s.days = dailySeries(start, 3, "Clear", 8, 18);
  s.hours = hourlySeries(start, 30, "Clear", 12);
  return s;
}

// A sample's hour holding "now" has the current temperature, so the card's
// "Now" hour never disagrees with its header, wherever now falls.
TEST(WeatherSampleTest, TheHourHoldingNowHasTheCurrentTemperature) {
  const Date start = Date::fromUnixSeconds(1714514400);
  for (const double hours : {0.0, 0.5, 7.25, 23.9, 40.0}) {
    const Date now = start.addingTimeInterval(hours * 3600);
    const auto series = hourlySeriesThrough(start, 48, "Clear", now, 21.5);
    ASSERT_EQ(series.size(), 48u);
    // The cast drops the fraction, which gives the index of the hour holding now: 7.25 lies in
    // hour 7 and 23.9 in hour 23.
    EXPECT_DOUBLE_EQ(series[static_cast<std::size_t>(hours)].temperature, 21.5) << hours;
    // Guards against passing the check above by giving the whole series the current temperature.
    EXPECT_NE(series[0].temperature, series[1].temperature) << "the hours still vary";
  }
}

// Decodes the card; the error's kind, path and description when it fails.
struct Outcome {
  std::optional<models::ZorbCard> card;
  std::optional<CodingErrorKind> kind;
  std::string message;
  // Null when decoding failed or the card holds another payload. The pointer leads into the held
  // card, so the Outcome must stay alive while it is used.
  const WeatherCard* weather() const { return card ? card->payloadAs<WeatherCard>() : nullptr; }
};

const cards::ZorbCardDecoder& decoder() {
  // Built on the first call and then shared by the tests.
  static const cards::ZorbCardDecoder d = weatherCardDecoder();
  return d;
}

Outcome decode(const Json& tree) {
  auto result = decoder().fromJSONString(tree.dump(), Date::fromUnixSeconds(0));
  if (result) return {*result, std::nullopt, {}};
  return {std::nullopt, foundation::codingErrorKind(result.error()), result.error().message()};
}

TEST(WeatherCardDecodingTest, BadPayloadsFailWithTheirKindAndKeyPath) {
  struct Case {
    const char* name;
    std::function<void(Json&)> edit;
    CodingErrorKind kind;
    const char* path;  // a piece of the error's message
  };
  // The paths are matched as substrings of the message, so an entry may name just the last part,
  // such as days[2].sunrise. When both required keys are gone the error names timezone, which
  // fixes the order in which they are read.
  const Case cases[] = {
      {"missing timezone and weather_data names timezone first",
       [](Json& j) { j.erase("timezone"), j.erase("weather_data"); }, CodingErrorKind::kKeyNotFound, "timezone"},
      {"missing weather_data", [](Json& j) { j.erase("weather_data"); }, CodingErrorKind::kKeyNotFound,
       "weather_data"},
      {"null city", [](Json& j) { j["city_or_country"] = nullptr; }, CodingErrorKind::kValueNotFound,
       "city_or_country"},
      {"latitude as text", [](Json& j) { j["latitude"] = "48"; }, CodingErrorKind::kTypeMismatch, "latitude"},
      {"focus as a number", [](Json& j) { j["focus"] = 3; }, CodingErrorKind::kTypeMismatch, "focus"},
      {"date_day as a number", [](Json& j) { j["date_day"] = 20250314; }, CodingErrorKind::kTypeMismatch,
       "date_day"},
      {"date_day in another form", [](Json& j) { j["date_day"] = "14/03/2025"; }, CodingErrorKind::kDataCorrupted,
       "Date string does not match format yyyy-MM-dd"},
      {"date_day empty", [](Json& j) { j["date_day"] = ""; }, CodingErrorKind::kDataCorrupted,
       "Date string does not match format yyyy-MM-dd"},
      {"uvIndex with a fraction", [](Json& j) { j["weather_data"]["currentWeather"]["uvIndex"] = 3.7; },
       CodingErrorKind::kDataCorrupted, "uvIndex"},
      {"daylight as 1", [](Json& j) { j["weather_data"]["currentWeather"]["daylight"] = 1; },
       CodingErrorKind::kTypeMismatch, "daylight"},
      {"fractional seconds",
       [](Json& j) { j["weather_data"]["forecastDaily"]["days"][1]["sunset"] = "2024-05-02T20:00:00.000Z"; },
       CodingErrorKind::kDataCorrupted, "forecastDaily.days[1].sunset"},
      {"no zone designator",
       [](Json& j) { j["weather_data"]["forecastHourly"]["hours"][0]["forecastStart"] = "2024-05-01T07:00:00"; },
       CodingErrorKind::kDataCorrupted, "forecastHourly.hours[0].forecastStart"},
      {"a day without sunrise", [](Json& j) { j["weather_data"]["forecastDaily"]["days"][2].erase("sunrise"); },
       CodingErrorKind::kKeyNotFound, "days[2].sunrise"},
      {"snake_case inside weather_data",
       [](Json& j) {
         // The wire form mixes styles: the outer keys are in snake_case, but those inside
         // weather_data are in camelCase and have no snake_case alternative.
         j["weather_data"]["current_weather"] = j["weather_data"]["currentWeather"];
         j["weather_data"].erase("currentWeather");
       },
       CodingErrorKind::kKeyNotFound, "currentWeather"},
      {"key differing in case",
       [](Json& j) {
         // Key lookup is case-sensitive, so the value under Latitude counts as absent.
         j["Latitude"] = j["latitude"];
         j.erase("latitude");
       },
       CodingErrorKind::kKeyNotFound, "latitude"},
      {"days as an object", [](Json& j) { j["weather_data"]["forecastDaily"]["days"] = Json::object(); },
       CodingErrorKind::kTypeMismatch, "days"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new tree for each case keeps one edit from leaking into the next.
    Json tree = sampleWeatherCardTree(sample());
    c.edit(tree);
    Outcome out = decode(tree);
    ASSERT_FALSE(out.card);
    // If the error were not a coding error, kind would be empty and this comparison would fail.
    EXPECT_EQ(out.kind, c.kind) << out.message;
    EXPECT_NE(out.message.find(c.path), std::string::npos) << out.message;
  }
}

TEST(WeatherCardDecodingTest, OptionalKeysAbsentNullOrPresentAndUnknownKeysIgnored) {
  Json tree = sampleWeatherCardTree(sample());
  // An explicit null reads the same as an absent key for these optional fields; for the required
  // city_or_country above it is an error.
  tree["focus"] = nullptr;
  tree["date_day"] = nullptr;
  tree["extra"] = {{"anything", 1}};
  auto& day = tree["weather_data"]["forecastDaily"]["days"][0];
  for (const char* key : {"moonrise", "moonset", "solarMidnight", "solarNoon"}) day.erase(key);
  day["unknownKey"] = "x";
  // A whole number is accepted for a floating-point field, unlike the text "48", which is a type
  // mismatch.
  tree["latitude"] = 48;
  Outcome out = decode(tree);
  ASSERT_TRUE(out.card) << out.message;
  const WeatherCard& card = *out.weather();
  EXPECT_FALSE(card.focus);
  EXPECT_FALSE(card.dateDay);
  EXPECT_EQ(card.latitude, 48.0);
  EXPECT_FALSE(card.weatherData.forecastDaily.days[0].moonrise);
  EXPECT_FALSE(card.weatherData.forecastDaily.days[0].restOfDayForecast);
  // Shows that the sample does carry moonrise, so its absence on day 0 comes from the erased key.
  EXPECT_TRUE(card.weatherData.forecastDaily.days[1].moonrise);
  // The creation date comes from the tree and not from the date 0 handed to the decoder.
  EXPECT_EQ(out.card->createdAt, Date::fromUnixSeconds(1714565220));

  // Empty day and hour lists are valid; the keys must exist, but they need no entries.
  Json empty = sampleWeatherCardTree(SampleWeather{});
  Outcome none = decode(empty);
  ASSERT_TRUE(none.card) << none.message;
  EXPECT_TRUE(none.weather()->weatherData.forecastDaily.days.empty());
  EXPECT_TRUE(none.weather()->weatherData.forecastHourly.hours.empty());
}

TEST(WeatherCardDecodingTest, DateDayIsMidnightUtcWhateverTheDeviceZoneOrCalendar) {
  Json tree = sampleWeatherCardTree(sample());
  tree["date_day"] = "2025-03-14";
  const Date expected = Date::fromUnixSeconds(1741910400);  // 2025-03-14T00:00:00Z
  // createDefault returns a copy that the caller owns. It is released to adoptDefault at the end,
  // which takes ownership, so it is not deleted twice.
  std::unique_ptr<icu::TimeZone> saved(icu::TimeZone::createDefault());
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale savedLocale = icu::Locale::getDefault();
  // Kiritimati is 14 hours ahead of UTC and Los Angeles is behind it, so a parser using local
  // midnight would give a different instant in both.
  for (const char* zone : {"UTC", "Pacific/Kiritimati", "America/Los_Angeles"}) {
    SCOPED_TRACE(zone);
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(zone));
    // The Buddhist calendar counts years 543 ahead, so a parser following the default locale would
    // take 2025 for the Gregorian year 1482.
    icu::Locale::setDefault(icu::Locale("th_TH@calendar=buddhist"), status);
    Outcome out = decode(tree);
    ASSERT_TRUE(out.card) << out.message;
    EXPECT_EQ(out.weather()->dateDay, expected);
  }
  icu::TimeZone::adoptDefault(saved.release());
  icu::Locale::setDefault(savedLocale, status);
}

TEST(WeatherCardDecodingTest, EncodingLeavesAbsentOptionalsOutAndReadsBack) {
  Outcome out = decode(sampleWeatherCardTree(sample()));
  ASSERT_TRUE(out.card);
  auto text = decoder().encode(*out.card);
  ASSERT_TRUE(text);
  Json written = Json::parse(*text);
  // contains() is also true for a key holding null, so this checks that the key is left out
  // altogether.
  EXPECT_FALSE(written.contains("focus"));
  EXPECT_FALSE(written.contains("date_day"));
  EXPECT_FALSE(written["weather_data"]["forecastDaily"]["days"][0].contains("restOfDayForecast"));

  // The card and its payload are edited as copies, and the changed weather only takes effect once
  // it is wrapped and assigned to payload.
  models::ZorbCard card = *out.card;
  WeatherCard weather = *out.weather();
  weather.focus = "umbrella";
  weather.dateDay = Date::fromUnixSeconds(1741910400);
  card.payload = models::makeCardPayload(weather);
  auto rewritten = decoder().encode(card);
  ASSERT_TRUE(rewritten);
  auto again = decoder().fromJSONString(*rewritten, Date::fromUnixSeconds(0));
  ASSERT_TRUE(again) << again.error().message();
  const WeatherCard* read = again->payloadAs<WeatherCard>();
  ASSERT_TRUE(read);
  EXPECT_EQ(again->createdAt, card.createdAt);
  EXPECT_EQ(read->focus, "umbrella");
  EXPECT_EQ(read->dateDay, weather.dateDay);
  EXPECT_EQ(read->weatherData.forecastHourly.hours.size(), 30u);
  // The date is written back as a plain day, without time or zone.
  EXPECT_EQ(Json::parse(*rewritten)["date_day"], "2025-03-14");
}

// The sample card, and the same card with every optional weather key set,
// encode to the stored form the app has always written, and that form reads
// back to itself.
TEST(WeatherCardDecodingTest, SampleCardsKeepTheirWireFormThroughDecodeAndEncode) {
  Json full = sampleWeatherCardTree(sample());
  // These keys cover the optional fields that the plain sample leaves empty or that could be
  // dropped, so the second line of the file has them all set.
  full["focus"] = "umbrella";
  full["date_day"] = "2024-05-01";
  Json& day = full["weather_data"]["forecastDaily"]["days"][0];
  day["moonrise"] = "2024-05-01T02:10:00Z";
  day["moonset"] = "2024-05-01T14:20:00Z";
  day["solarMidnight"] = "2024-04-30T23:40:00Z";
  day["solarNoon"] = "2024-05-01T11:40:00Z";
  day["restOfDayForecast"] = day["daytimeForecast"];
  const std::vector<std::string> expected = cards::readWireForms("weather_cards.txt");
  const std::vector<Json> samples = {sampleWeatherCardTree(sample()), full};
  // Lines and samples are paired by position, so the file must keep this order. Stopping here on a
  // differing count also keeps expected[i] within bounds.
  ASSERT_EQ(expected.size(), samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    Outcome out = decode(samples[i]);
    ASSERT_TRUE(out.card) << out.message;
    Result<std::string> text = decoder().encode(*out.card);
    ASSERT_TRUE(text) << text.error().message();
    // Compares the text exactly, so key order and number format count as well as the values.
    EXPECT_EQ(*text, expected[i]) << "sample " << i;
    Result<models::ZorbCard> again = decoder().fromJSONString(expected[i], Date::fromUnixSeconds(0));
    ASSERT_TRUE(again) << again.error().message();
    // Starting from the stored text checks the other direction: reading and writing it again must
    // change nothing.
    EXPECT_EQ(*decoder().encode(*again), expected[i]) << "sample " << i;
  }
}

TEST(WeatherCardDecodingTest, MalformedJsonIsACardErrorAndAnUnregisteredWeatherPayloadIsMissing) {
  // The text breaks off after a comma, so parsing fails before any field is looked at. That gives
  // a card error rather than a coding error with a key path.
  auto result = decoder().fromJSONString(R"({"id": "a", "cardType": "weather_card", )", Date::fromUnixSeconds(0));
  ASSERT_FALSE(result);
  EXPECT_EQ(cards::zorbCardErrorOf(result.error()), cards::ZorbCardError::couldNotDecode);

  // A decoder made without the weather kind names the payload it lacks.
  const cards::ZorbCardDecoder plain{cards::CardPayloadCoders()};
  auto missing = plain.fromJSONString(sampleWeatherCardJson(sample()), Date::fromUnixSeconds(0));
  ASSERT_FALSE(missing);
  EXPECT_EQ(cards::zorbCardErrorOf(missing.error()), cards::ZorbCardError::missingPayload);
  EXPECT_NE(missing.error().message().find("WeatherCard"), std::string::npos) << missing.error().message();
}

}  // namespace
}  // namespace zorb::weather
