#include "tools/devbackend/weather_cards.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include <nlohmann/json.hpp>

#include <unicode/timezone.h>

#include <memory>

#include "app/cards/kinds/weather/weather_sample_cards.h"

namespace zorb::devbackend {

namespace {

using foundation::Date;
using weather::SampleWeather;

bool weatherHas(const std::string& lower, const char* word) { return lower.find(word) != std::string::npos; }

struct Look {
  const char* id;
  const char* city;
  const char* zone;
  double latitude;
  double longitude;
  const char* condition;
  double current;
  double low;
  double high;
  int days;
};

SampleWeather sampleOf(const Look& look, Date now) {
  SampleWeather s;
  s.id = look.id;
  s.cityOrCountry = look.city;
  s.timezone = look.zone;
  s.latitude = look.latitude;
  s.longitude = look.longitude;
  s.createdAt = now;
  s.currentTemperature = look.current;
  s.currentCondition = look.condition;
  // Days from the current day's midnight in the card's zone (UTC for a zone
  // ICU does not know); hours over the days shown, at least two days so
  // the next 24 hours are always covered.
  double offset = 0;
  std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(look.zone)));
  if (zone && *zone != icu::TimeZone::getUnknown()) {
    int32_t raw = 0;
    int32_t dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    zone->getOffset(now.timeIntervalSince1970() * 1000, false, raw, dst, status);
    if (U_SUCCESS(status)) offset = (raw + dst) / 1000.0;
  }
  const double local = now.timeIntervalSince1970() + offset;
  const Date midnight = Date::fromUnixSeconds(std::floor(local / 86400) * 86400 - offset);
  s.days = weather::dailySeries(midnight, look.days, look.condition, look.low, look.high);
  s.hours = weather::hourlySeriesThrough(midnight, 24 * std::max(look.days, 2), look.condition, now, look.current);
  return s;
}

}  // namespace

std::vector<std::string> weatherCardsFor(const std::string& prompt, std::chrono::system_clock::time_point now) {
  std::string lower = prompt;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const Date at = Date::fromUnixSeconds(
      static_cast<double>(std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count()));
  std::vector<std::string> cards;
  if (weatherHas(lower, "weathercard")) {
    // Places whose local time makes the sky what the card is about at most
    // hours of the day: each condition is the forecast's.
    const Look looks[] = {
        {"weather-clear-day", "Paris", "Europe/Paris", 48.86, 2.35, "Clear", 21.5, 9, 22, 7},
        {"weather-clear-night", "Reykjavik", "Atlantic/Reykjavik", 64.15, -21.94, "MostlyClear", -2.5, -6, 4, 5},
        {"weather-storms", "Miami", "America/New_York", 25.76, -80.19, "Thunderstorms", 28, 24, 31, 5},
        {"weather-blizzard", "Winnipeg", "America/Winnipeg", 49.9, -97.14, "Blizzard", -18, -25, -12, 4},
        {"weather-snow", "Sapporo", "Asia/Tokyo", 43.06, 141.35, "Snow", -1, -5, 2, 3},
        {"weather-haze", "Delhi", "Asia/Kolkata", 28.61, 77.21, "Haze", 35, 27, 41, 2},
    };
    for (const Look& look : looks) cards.push_back(weather::sampleWeatherCardJson(sampleOf(look, at)));
  }
  if (weatherHas(lower, "weatheredge")) {
    cards.push_back(weather::sampleWeatherCardJson(
        sampleOf({"weather-unknown-zone", "Olympus", "Mars/Olympus", 18.65, -133.8, "Haze", 12, 8, 16, 3}, at)));
    cards.push_back(weather::sampleWeatherCardJson(
        sampleOf({"weather-invalid-coordinate", "Nowhere", "UTC", 95, 200, "Rain", 12, 9, 15, 3}, at)));
    SampleWeather outOfOrder = sampleOf({"weather-days-out-of-order", "Oslo", "Europe/Oslo", 59.91, 10.75,
                                         "Cloudy", 8, 4, 11, 4},
                                        at);
    std::reverse(outOfOrder.days.begin() + 1, outOfOrder.days.end());
    cards.push_back(weather::sampleWeatherCardJson(outOfOrder));
    // The hourly entries start on the zone's midnight, so hours fall
    // exactly on the day boundaries.
    cards.push_back(weather::sampleWeatherCardJson(sampleOf(
        {"weather-day-boundaries", "Tokyo", "Asia/Tokyo", 35.68, 139.69, "PartlyCloudy", 18, 12, 21, 3}, at)));
    cards.push_back(weather::sampleWeatherCardJson(
        sampleOf({"weather-no-days", "Lisbon", "Europe/Lisbon", 38.72, -9.14, "Clear", 19, 0, 0, 0}, at)));
  }
  if (weatherHas(lower, "badcard") && weatherHas(lower, "weather")) {
    const Look look{"weather-bad", "Paris", "Europe/Paris", 48.86, 2.35, "Clear", 21.5, 9, 22, 3};
    foundation::Json missing = weather::sampleWeatherCardTree(sampleOf(look, at));
    missing["id"] = "weather-bad-missing";
    missing.erase("weather_data");
    cards.push_back(missing.dump());
    foundation::Json text = weather::sampleWeatherCardTree(sampleOf(look, at));
    text["id"] = "weather-bad-latitude";
    text["latitude"] = "48.86";
    cards.push_back(text.dump());
    foundation::Json sunrise = weather::sampleWeatherCardTree(sampleOf(look, at));
    sunrise["id"] = "weather-bad-sunrise";
    sunrise["weather_data"]["forecastDaily"]["days"][1].erase("sunrise");
    cards.push_back(sunrise.dump());
  }
  return cards;
}

}  // namespace zorb::devbackend
