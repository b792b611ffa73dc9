/*
 * Turns a weather feed into the day entries of the weather card and maps condition codes to symbol
 * names. dayWeathers drives the first part: it walks the days in feed order, takes each day's
 * hours from the buckets of hoursByDay, and finally overwrites the first entry with the current
 * temperature and the result of upcomingHours. conditionSymbolName normalises a code before
 * looking it up, so the table needs one spelling per condition.
 */
#include "app/cards/kinds/weather/day_weather.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <map>

#include "app/telemetry/app_log.h"
#include "platform/foundation/uuid.h"

namespace zorb::weather {

namespace {

template <typename T>
void sortByStart(std::vector<T>& items) {
  // Stable, so items with equal starts keep their feed order.
  std::stable_sort(items.begin(), items.end(),
                   [](const T& a, const T& b) { return a.forecastStart < b.forecastStart; });
}

}  // namespace

std::vector<std::pair<Date, std::vector<Hour>>> hoursByDay(const WeatherData& data) {
  // Sorts a copy; the bounds below rely on the next element being the next later day, and the feed
  // stays as it was.
  std::vector<Day> days = data.forecastDaily.days;
  sortByStart(days);
  std::vector<std::pair<Date, std::vector<Hour>>> out;
  out.reserve(days.size());
  for (std::size_t k = 0; k < days.size(); ++k) {
    const Date start = days[k].forecastStart;
    std::vector<Hour> hours;
    for (const Hour& h : data.forecastHourly.hours) {
      if (h.forecastStart < start) continue;
      // The end is exclusive: an hour starting exactly when the next day starts goes to that next
      // day. The last day has no such bound, and hours before the first day land nowhere.
      if (k + 1 < days.size() && !(h.forecastStart < days[k + 1].forecastStart)) continue;
      hours.push_back(h);
    }
    out.emplace_back(start, std::move(hours));
  }
  return out;
}

std::vector<Hour> upcomingHours(const WeatherData& data, Date now, const WeatherTimeZone& deviceZone) {
  const Date start = startOfHour(now, deviceZone);
  const Date end = start.addingTimeInterval(86400);
  std::vector<Hour> kept;
  for (const Hour& h : data.forecastHourly.hours) {
    // At 14:25 the window runs from 14:00 to 14:00 the next day. The 13:00 entry ends at 14:00 and
    // is dropped, while both 14:00 entries are kept, so hourly data can give 25 entries.
    if (!(end < h.forecastStart) && start < h.forecastStart.addingTimeInterval(3600)) kept.push_back(h);
  }
  sortByStart(kept);
  return kept;
}

std::vector<DayWeather> dayWeathers(const WeatherData& data, Date now, const WeatherTimeZone& deviceZone) {
  std::vector<DayWeather> out;
  // The front() calls at the end need at least one day.
  if (data.forecastDaily.days.empty()) return out;
  const auto byDay = hoursByDay(data);
  for (const Day& day : data.forecastDaily.days) {
    DayWeather w;
    w.id = foundation::Uuid::random().uuidString();
    w.day = day.forecastStart;
    w.temperature = day.temperatureMax;
    w.temperatureHigh = day.temperatureMax;
    w.temperatureLow = day.temperatureMin;
    w.conditionCode = day.conditionCode;
    for (const auto& [start, hours] : byDay) {
      // Matched by start and not by index, because the buckets are sorted while this loop follows
      // the feed.
      if (start == day.forecastStart) {
        w.hours = hours;
        break;
      }
    }
    out.push_back(std::move(w));
  }
  // Only the shown temperature is replaced; the high and low remain the day's own.
  out.front().temperature = data.currentWeather.temperature;
  out.front().hours = upcomingHours(data, now, deviceZone);
  return out;
}

std::string normalizedConditionCode(const std::string& code) {
  if (code.empty()) return code;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(code);
  const UChar32 first = text.char32At(0);
  // One or two UTF-16 units, so a first character outside the basic plane is not cut in half.
  const int32_t firstLength = U16_LENGTH(first);
  icu::UnicodeString lowered;
  lowered.append(u_tolower(first));
  lowered.append(text, firstLength, text.length() - firstLength);
  std::string out;
  lowered.toUTF8String(out);
  return out;
}

std::string conditionSymbolName(const std::string& code) {
  static const std::map<std::string, std::string> kSymbols = {
      {"blowingDust", "wind.dust"},
      {"clear", "sun.max.fill"},
      {"cloudy", "cloud.fill"},
      {"foggy", "cloud.fog.fill"},
      {"haze", "sun.haze.fill"},
      {"mostlyClear", "cloud.sun.fill"},
      {"mostlyCloudy", "cloud.sun.fill"},
      {"partlyCloudy", "cloud.sun.fill"},
      {"smoky", "smoke.fill"},
      {"breezy", "wind"},
      {"windy", "wind"},
      {"drizzle", "cloud.drizzle.fill"},
      {"heavyRain", "cloud.heavyrain.fill"},
      {"isolatedThunderstorms", "cloud.bolt.rain"},
      {"rain", "cloud.rain.fill"},
      {"sunShowers", "cloud.sun.rain.fill"},
      {"scatteredThunderstorms", "cloud.bolt.rain.fill"},
      {"strongStorms", "cloud.bolt.fill"},
      {"thunderstorms", "cloud.bolt.rain.fill"},
      {"frigid", "thermometer.snowflake"},
      {"hail", "cloud.hail.fill"},
      {"hot", "thermometer.sun.fill"},
      {"flurries", "cloud.snow.fill"},
      {"sleet", "cloud.sleet.fill"},
      {"snow", "snow"},
      {"sunFlurries", "cloud.sun.snow.fill"},
      {"wintryMix", "cloud.sleet.fill"},
      {"blizzard", "wind.snow"},
      {"blowingSnow", "wind.snow"},
      {"freezingDrizzle", "cloud.drizzle.fill"},
      {"freezingRain", "cloud.rain.fill"},
      {"heavySnow", "cloud.snow.fill"},
      {"hurricane", "hurricane"},
      {"tropicalStorm", "tropicalstorm"},
  };
  // The keys start in lower case, so "Snow" and "snow" both find the same entry.
  auto it = kSymbols.find(normalizedConditionCode(code));
  if (it != kSymbols.end()) return it->second;
  telemetry::logMessage("Unknown condition: " + code, telemetry::LogLevel::warning);
  return "exclamationmark.triangle";
}

}  // namespace zorb::weather
