// DayWeather: one forecast day as the weather card shows it, with the hourly
// entries that belong to it, derived from a card's WeatherData; and the
// condition symbols of the day and hour rows.
//
// The first day carries the current temperature and the hours of the next
// 24 hours (from the start of the current hour) instead of its own. Every
// build makes new ids. Pure functions of their inputs; the current instant
// and the device's zone are passed in. Any thread.
//
//   auto days = dayWeathers(card.weatherData, Date::now(clock), WeatherTimeZone::device());
//   std::string symbol = conditionSymbolName(days[0].conditionCode);
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/cards/kinds/weather/weather_card.h"
#include "app/cards/kinds/weather/weather_time_zone.h"

namespace zorb::weather {

struct DayWeather {
  std::string id;  // a new random UUID for every build
  Date day;        // the day's forecastStart
  double temperature = 0;
  double temperatureHigh = 0;
  double temperatureLow = 0;
  std::string conditionCode;
  std::vector<Hour> hours;
};

// One entry per forecast day, in feed order (empty without days).
std::vector<DayWeather> dayWeathers(const WeatherData& data, Date now, const WeatherTimeZone& deviceZone);

// (day start, hours) per day sorted by start: the hours from the day's start
// up to the next later day's start (the last day takes every later hour).
std::vector<std::pair<Date, std::vector<Hour>>> hoursByDay(const WeatherData& data);

// The hours from the start of the current local hour to 24 hours later
// (inclusive), sorted by start; an hour that ended when the current one
// began is left out.
std::vector<Hour> upcomingHours(const WeatherData& data, Date now, const WeatherTimeZone& deviceZone);

// The condition code with its first character lowered (MostlyCloudy ->
// mostlyCloudy); the rest unchanged.
std::string normalizedConditionCode(const std::string& code);

// The symbol image name for a condition; an unknown code logs "Unknown
// condition: <code>" as a warning and gives "exclamationmark.triangle".
std::string conditionSymbolName(const std::string& code);

}  // namespace zorb::weather
