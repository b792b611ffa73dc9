// Sample weather cards: complete card JSON (envelope and every required
// weather key) built from a few chosen values, for the screens gallery, the
// development backend and tests. The creation time is written in the card
// time form, the weather dates in the ISO 8601 form the card parser reads.
//
// Pure functions; any thread.
//
//   SampleWeather s;
//   s.days = dailySeries(start, 5, "Rain", 8, 14);
//   std::string json = sampleWeatherCardJson(s);
#pragma once

#include <string>
#include <vector>

#include "platform/foundation/date.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::weather {

struct SampleDay {
  foundation::Date start;
  std::string conditionCode = "Clear";
  double low = 10;
  double high = 20;
};

struct SampleHour {
  foundation::Date start;
  std::string conditionCode = "Clear";
  double temperature = 15;
};

struct SampleWeather {
  std::string id = "weather-1";
  foundation::Date createdAt = foundation::Date::fromUnixSeconds(1714565220);  // 2024-05-01T12:07:00Z
  std::string cityOrCountry = "Paris";
  std::string timezone = "Europe/Paris";
  double latitude = 48.8566;
  double longitude = 2.3522;
  double currentTemperature = 21.5;
  std::string currentCondition = "Clear";
  std::vector<SampleDay> days;
  std::vector<SampleHour> hours;
};

// `count` days from `start`, a day apart, lows and highs varying a little.
std::vector<SampleDay> dailySeries(foundation::Date start, int count, const std::string& condition, double low,
                                   double high);
// `count` hours from `start`, an hour apart.
std::vector<SampleHour> hourlySeries(foundation::Date start, int count, const std::string& condition,
                                     double temperature);
// ... whose temperature is `current` in the hour holding `now`, so that the
// card's "Now" hour reads as its current temperature.
std::vector<SampleHour> hourlySeriesThrough(foundation::Date start, int count, const std::string& condition,
                                            foundation::Date now, double current);

// The card as a JSON tree and as text.
foundation::Json sampleWeatherCardTree(const SampleWeather& sample);
std::string sampleWeatherCardJson(const SampleWeather& sample);

}  // namespace zorb::weather
