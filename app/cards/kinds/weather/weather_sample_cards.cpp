/*
 * Turns a few chosen weather values into the full JSON of a card, filling the remaining keys with
 * constants. The series functions make the day and hour entries that a caller puts in a
 * SampleWeather. sampleWeatherCardTree maps each entry through day or hour and wraps the results,
 * with the current conditions, in the card envelope; sampleWeatherCardJson serialises that tree.
 * Nothing is kept between calls, so equal input gives equal output.
 */
#include "app/cards/kinds/weather/weather_sample_cards.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "app/models/card_time.h"
#include "platform/foundation/iso8601.h"

namespace zorb::weather {

using foundation::Date;
using foundation::Json;

namespace {

std::string iso(Date d) { return foundation::formatIso8601(d); }

// Fixed block shared by the current, daily and hourly sections. Its coordinates and times do not
// follow the sample, so a card for another city still carries 48.86 and 2.35 here.
Json metadata() {
  return Json{{"attributionURL", "https://weather.example/attribution"},
              {"expireTime", "2024-05-01T13:00:00Z"},
              {"latitude", 48.86},
              {"longitude", 2.35},
              {"readTime", "2024-05-01T12:00:00Z"},
              {"reportedTime", "2024-05-01T11:55:00Z"},
              {"units", "m"},
              {"version", 1},
              {"sourceType", "modeled"}};
}

// Covers 43200 seconds, twelve hours, from `start`. Both parts of a day take the whole day's
// condition, high and low, so they differ only in their times.
Json dayPart(Date start, const SampleDay& d) {
  return Json{{"forecastStart", iso(start)},
              {"forecastEnd", iso(start.addingTimeInterval(43200))},
              {"cloudCover", 0.2},
              {"conditionCode", d.conditionCode},
              {"humidity", 0.6},
              {"precipitationAmount", 0},
              {"precipitationChance", 0.1},
              {"precipitationType", "clear"},
              {"snowfallAmount", 0},
              {"temperatureMax", d.high},
              {"temperatureMin", d.low},
              {"windDirection", 270},
              {"windGustSpeedMax", 20},
              {"windSpeed", 10},
              {"windSpeedMax", 15}};
}

// Each time is an offset in elapsed hours from the day's start, so at(5.5) lies 19800 seconds
// after it. The overnight part starts at hour 19 and lasts twelve hours, so it ends at hour 31,
// seven hours into the next day.
Json day(const SampleDay& d) {
  const Date s = d.start;
  auto at = [&](double hours) { return iso(s.addingTimeInterval(hours * 3600)); };
  return Json{{"forecastStart", iso(s)},
              {"forecastEnd", at(24)},
              {"conditionCode", d.conditionCode},
              {"maxUvIndex", 5},
              {"moonPhase", "waxingCrescent"},
              {"moonrise", at(9)},
              {"moonset", at(23)},
              {"precipitationAmount", 0},
              {"precipitationChance", 0.1},
              {"precipitationType", "clear"},
              {"snowfallAmount", 0},
              {"solarMidnight", at(0)},
              {"solarNoon", at(12)},
              {"sunrise", at(6)},
              {"sunriseCivil", at(5.5)},
              {"sunriseNautical", at(5)},
              {"sunriseAstronomical", at(4.5)},
              {"sunset", at(20)},
              {"sunsetCivil", at(20.5)},
              {"sunsetNautical", at(21)},
              {"sunsetAstronomical", at(21.5)},
              {"temperatureMax", d.high},
              {"temperatureMin", d.low},
              {"windGustSpeedMax", 30},
              {"windSpeedAvg", 12},
              {"windSpeedMax", 20},
              {"daytimeForecast", dayPart(s.addingTimeInterval(7 * 3600), d)},
              {"overnightForecast", dayPart(s.addingTimeInterval(19 * 3600), d)}};
}

Json hour(const SampleHour& h) {
  return Json{{"forecastStart", iso(h.start)},
              {"cloudCover", 0.3},
              {"conditionCode", h.conditionCode},
              {"daylight", true},
              {"humidity", 0.5},
              {"precipitationAmount", 0},
              {"precipitationIntensity", 0},
              {"precipitationChance", 0},
              {"precipitationType", "clear"},
              {"pressure", 1015},
              {"pressureTrend", "steady"},
              {"snowfallIntensity", 0},
              {"snowfallAmount", 0},
              {"temperature", h.temperature},
              {"temperatureApparent", h.temperature},
              {"temperatureDewPoint", 5},
              {"uvIndex", 3},
              {"visibility", 20000},
              {"windDirection", 180},
              {"windGust", 15},
              {"windSpeed", 8}};
}

}  // namespace

std::vector<SampleDay> dailySeries(Date start, int count, const std::string& condition, double low, double high) {
  std::vector<SampleDay> out;
  for (int i = 0; i < count; ++i) {
    // Cycles through -1, 0, 1. With low 8 and high 14 the days read 7/12, 8/14, 9/16 and then
    // repeat; the high moves twice as far as the low.
    const double wobble = (i % 3) - 1;
    out.push_back({start.addingTimeInterval(86400.0 * i), condition, low + wobble, high + 2 * wobble});
  }
  return out;
}

std::vector<SampleHour> hourlySeries(Date start, int count, const std::string& condition, double temperature) {
  std::vector<SampleHour> out;
  for (int i = 0; i < count; ++i) {
    // A sawtooth: from 15 the hours climb to 17.5, and hour 6 drops back to 15.
    // hourlySeriesThrough relies on this slope and period, so change them together.
    out.push_back({start.addingTimeInterval(3600.0 * i), condition, temperature + (i % 6) * 0.5});
  }
  return out;
}

std::vector<SampleHour> hourlySeriesThrough(Date start, int count, const std::string& condition, Date now,
                                            double current) {
  // The series rises half a degree an hour in steps of six hours: start it
  // so that the step of the hour holding `now` is `current`.
  const auto hour = static_cast<long long>(std::floor((now.timeIntervalSince1970() - start.timeIntervalSince1970()) / 3600));
  // C++ remainders keep the sign, so the second modulo lifts a negative hour into 0 to 5: hour -1,
  // when `now` precedes `start`, becomes step 5.
  const long long step = ((hour % 6) + 6) % 6;
  // For hour 14 the step is 2, so a current of 21.5 starts the series at 20.5 and hour 14 comes
  // out at 21.5. `now` has to fall within the `count` hours for an entry to show it.
  return hourlySeries(start, count, condition, current - static_cast<double>(step) * 0.5);
}

Json sampleWeatherCardTree(const SampleWeather& s) {
  // An explicit array keeps an empty list as [] in the output; a default Json would be null.
  Json days = Json::array();
  for (const auto& d : s.days) days.push_back(day(d));
  Json hours = Json::array();
  for (const auto& h : s.hours) hours.push_back(hour(h));
  Json current{{"name", "CurrentWeather"},
               {"metadata", metadata()},
               {"asOf", iso(s.createdAt)},
               {"cloudCover", 0.2},
               {"cloudCoverLowAltPct", 0.1},
               {"cloudCoverMidAltPct", 0.1},
               {"cloudCoverHighAltPct", 0},
               {"conditionCode", s.currentCondition},
               {"daylight", true},
               {"humidity", 0.55},
               {"precipitationIntensity", 0},
               {"pressure", 1016},
               {"pressureTrend", "rising"},
               {"temperature", s.currentTemperature},
               {"temperatureApparent", s.currentTemperature},
               {"temperatureDewPoint", 6},
               {"uvIndex", 4},
               {"visibility", 24000},
               {"windDirection", 250},
               {"windGust", 18},
               {"windSpeed", 9}};
  // A braced list of pairs that begin with strings becomes a JSON object, which the nested
  // weather_data relies on.
  return Json{{"id", s.id},
              {"cardType", "weather_card"},
              {"created_at", models::cardTimeText(s.createdAt) + "Z"},
              {"location_original", s.cityOrCountry},
              {"city_or_country", s.cityOrCountry},
              {"latitude", s.latitude},
              {"longitude", s.longitude},
              {"timezone", s.timezone},
              {"weather_data",
               {{"currentWeather", current},
                {"forecastDaily", {{"name", "DailyForecast"}, {"metadata", metadata()}, {"days", days}}},
                {"forecastHourly", {{"name", "HourlyForecast"}, {"metadata", metadata()}, {"hours", hours}}}}}};
}

// dump writes compact text and throws if a string is not valid UTF-8.
std::string sampleWeatherCardJson(const SampleWeather& sample) { return sampleWeatherCardTree(sample).dump(); }

}  // namespace zorb::weather
