/*
 * Splits a small hand-made forecast into days with their hours, looks up symbols and scene presets
 * for condition codes, and checks the results. Days and hours are built from offsets in hours
 * after one fixed UTC midnight, and results are turned back into such offsets, so expected lists
 * are plain numbers. The current time is passed in too, which keeps outcomes independent of the
 * machine's clock. Unknown codes also write to stderr, so the lookup tests capture that stream
 * around the call.
 */
#include "app/cards/kinds/weather/day_weather.h"

#include <gtest/gtest.h>

#include <set>

#include "app/cards/kinds/weather/weather_options.h"

namespace zorb::weather {
namespace {

const Date kDay0 = Date::fromUnixSeconds(1714521600);  // 2024-05-01T00:00:00Z

Date at(double hoursFromDay0) { return kDay0.addingTimeInterval(hoursFromDay0 * 3600); }

Day day(double startHour, double low, double high, std::string code = "Clear") {
  Day d;
  d.forecastStart = at(startHour);
  d.temperatureMin = low;
  d.temperatureMax = high;
  d.conditionCode = std::move(code);
  return d;
}

Hour hour(double startHour, double temperature = 10) {
  Hour h;
  h.forecastStart = at(startHour);
  h.temperature = temperature;
  return h;
}

// Inverse of at(). It keeps the order it is given, so a wrongly sorted result fails the
// comparison.
std::vector<double> startsOf(const std::vector<Hour>& hours) {
  std::vector<double> out;
  for (const auto& h : hours) out.push_back(h.forecastStart.timeIntervalSince(kDay0) / 3600);
  return out;
}

WeatherTimeZone utc() { return *WeatherTimeZone::named("UTC"); }

TEST(DayWeatherTest, NoDaysGiveAnEmptyListEvenWithHours) {
  WeatherData data;
  data.forecastHourly.hours = {hour(0), hour(1)};
  EXPECT_TRUE(dayWeathers(data, at(0.5), utc()).empty());
}

TEST(DayWeatherTest, FirstDayCarriesTheCurrentTemperatureAndTheNext24Hours) {
  WeatherData data;
  data.currentWeather.temperature = 17.5;
  data.forecastDaily.days = {day(0, 8, 21, "MostlyCloudy"), day(24, 9, 22)};
  // Hours −2 to 59 are supplied. With now at 10:37 the first day takes 10 to 34, which is 25 hours
  // because both ends count.
  for (int h = -2; h < 60; ++h) data.forecastHourly.hours.push_back(hour(h));
  auto days = dayWeathers(data, at(10 + 37.0 / 60), utc());
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].temperature, 17.5);
  EXPECT_EQ(days[0].temperatureHigh, 21);
  EXPECT_EQ(days[0].temperatureLow, 8);
  EXPECT_EQ(days[0].conditionCode, "MostlyCloudy");
  // 10:00 today to 10:00 tomorrow inclusive; 09:00 has ended.
  const auto first = startsOf(days[0].hours);
  ASSERT_EQ(first.size(), 25u);
  EXPECT_EQ(first.front(), 10);
  EXPECT_EQ(first.back(), 34);
  // The second day keeps its own window: 24:00 to the end of the feed.
  EXPECT_EQ(days[1].temperature, 22);
  // Hours 24 to 59 make 36, so 24 to 34 appear under both days.
  EXPECT_EQ(startsOf(days[1].hours).front(), 24);
  EXPECT_EQ(startsOf(days[1].hours).size(), 36u);
}

TEST(DayWeatherTest, UpcomingHoursFollowTheDeviceZoneAndKeepUnfinishedHours) {
  WeatherData data;
  // In UTC the window runs from 10 to 34: 9 ends exactly at 10 and is dropped, and 34.5 starts too
  // late.
  data.forecastHourly.hours = {hour(12), hour(9.5), hour(9), hour(10), hour(34.5)};
  // 10:37 UTC: 09:30 ends after 10:00 and stays; sorted by start.
  EXPECT_EQ(startsOf(upcomingHours(data, at(10 + 37.0 / 60), utc())), (std::vector<double>{9.5, 10, 12}));
  // In Kolkata (+05:30) the local hour of 10:37 UTC began at 10:30 UTC.
  auto kolkata = *WeatherTimeZone::named("Asia/Kolkata");
  // The window is now 10.5 to 34.5: 9.5 ends exactly at its start and is dropped, while 34.5 sits
  // on the inclusive end and stays.
  EXPECT_EQ(startsOf(upcomingHours(data, at(10 + 37.0 / 60), kolkata)), (std::vector<double>{10, 12, 34.5}));
}

TEST(DayWeatherTest, DaysKeepFeedOrderAndHoursSplitAtTheNextLaterDayStart) {
  WeatherData data;
  data.forecastDaily.days = {day(0, 1, 2), day(48, 5, 6), day(24, 3, 4)};
  // The hour at −1 precedes all the days and is dropped. Hour 23 belongs to day 0 although 48 is
  // the next day listed, and the last day has no upper limit, so 100 lands there. Within a day
  // hours keep feed order, hence 23 before 0.
  data.forecastHourly.hours = {hour(-1), hour(24), hour(30), hour(23), hour(48), hour(100), hour(0)};
  auto pairs = hoursByDay(data);
  ASSERT_EQ(pairs.size(), 3u);
  EXPECT_EQ(startsOf(pairs[0].second), (std::vector<double>{23, 0}));
  EXPECT_EQ(startsOf(pairs[1].second), (std::vector<double>{24, 30}));
  EXPECT_EQ(startsOf(pairs[2].second), (std::vector<double>{48, 100}));

  auto days = dayWeathers(data, at(200), utc());
  ASSERT_EQ(days.size(), 3u);
  // The pairs above came back ordered by day start, while this list keeps feed order, so index 1
  // is the day at 48 here and was the day at 24 there.
  EXPECT_EQ(days[1].day, at(48));
  EXPECT_EQ(startsOf(days[1].hours), (std::vector<double>{48, 100}));
  EXPECT_EQ(startsOf(days[2].hours), (std::vector<double>{24, 30}));
}

TEST(DayWeatherTest, EveryBuildMakesNewUniqueIds) {
  WeatherData data;
  data.forecastDaily.days = {day(0, 1, 2), day(24, 3, 4)};
  auto a = dayWeathers(data, at(1), utc());
  auto b = dayWeathers(data, at(1), utc());
  // A set drops duplicates, so four entries mean that ids differ within one build and also between
  // two builds of the same data.
  std::set<std::string> ids{a[0].id, a[1].id, b[0].id, b[1].id};
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(a[0].id.size(), 36u);
  EXPECT_EQ(a[1].temperatureHigh, b[1].temperatureHigh);
}

TEST(ConditionSymbolTest, CodesAreComparedAfterLoweringTheirFirstCharacter) {
  struct Case {
    const char* code;
    const char* symbol;
    bool logged;
  };
  const Case cases[] = {
      {"MostlyCloudy", "cloud.sun.fill", false},
      {"mostlyCloudy", "cloud.sun.fill", false},
      {"Clear", "sun.max.fill", false},
      {"IsolatedThunderstorms", "cloud.bolt.rain", false},
      {"TropicalStorm", "tropicalstorm", false},
      {"CLEAR", "exclamationmark.triangle", true},
      {"clear ", "exclamationmark.triangle", true},
      {"", "exclamationmark.triangle", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    testing::internal::CaptureStderr();
    EXPECT_EQ(conditionSymbolName(c.code), c.symbol);
    const std::string out = testing::internal::GetCapturedStderr();
    if (c.logged) {
      // The message carries the code as given: CLEAR is looked up as cLEAR, matches nothing and is
      // logged as CLEAR. The newline right after the code makes a lost trailing space visible.
      EXPECT_NE(out.find(std::string("⚠️] - Unknown condition: ") + c.code + "\n"), std::string::npos) << out;
    } else {
      EXPECT_EQ(out, "");
    }
  }
}

TEST(WeatherOptionsTest, PresetsByNormalisedCodeAndClearForUnknownCodes) {
  const WeatherOptions hurricane = WeatherOptions::preset("Hurricane");
  EXPECT_EQ(hurricane.cloudThickness, Cloud::Thickness::ultra);
  EXPECT_EQ(hurricane.stormType, StormContents::rain);
  EXPECT_EQ(hurricane.rainIntensity, 100);
  EXPECT_EQ(hurricane.rainAngle, 30);
  EXPECT_EQ(hurricane.darkOpacity, 0.9);
  EXPECT_EQ(WeatherOptions::preset("MostlyCloudy").cloudThickness, Cloud::Thickness::thick);
  EXPECT_EQ(WeatherOptions::preset("MostlyCloudy"), WeatherOptions::preset("mostlyCloudy"));
  EXPECT_EQ(WeatherOptions::preset("breezy"), WeatherOptions::preset("mostlyClear"));
  const WeatherOptions storms = WeatherOptions::preset("thunderstorms");
  const WeatherOptions tropical = WeatherOptions::preset("tropicalStorm");
  EXPECT_NE(storms, tropical);
  WeatherOptions same = tropical;
  // Clearing the glow makes the two presets equal, so glowOpacity is the one compared field that
  // tells them apart.
  same.glowOpacity = 0;
  EXPECT_EQ(storms, same);
  const WeatherOptions blizzard = WeatherOptions::preset("Blizzard");
  EXPECT_EQ(blizzard.stormType, StormContents::rain);
  EXPECT_EQ(blizzard.rainIntensity, 300);
  EXPECT_EQ(WeatherOptions::preset("Sleet").stormType, StormContents::snow);

  for (const char* code : {"MOSTLYCLOUDY", ""}) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(WeatherOptions::preset(code), WeatherOptions::preset("clear"));
    const std::string out = testing::internal::GetCapturedStderr();
    EXPECT_NE(out.find(std::string("❌] - [Weather] unknown case: ") + code + "\n"), std::string::npos) << out;
  }
}

}  // namespace
}  // namespace zorb::weather
