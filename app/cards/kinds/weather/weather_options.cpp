/*
 * Maps a condition code to the numbers that drive the sky scene. The presets sit in one table that
 * is built on first use and only read afterwards, and a lookup returns a copy, so callers may
 * alter their record freely. Codes are normalized before the search, which is why the keys start
 * with a lower-case letter.
 */
#include "app/cards/kinds/weather/weather_options.h"

#include <map>

#include "app/cards/kinds/weather/day_weather.h"
#include "app/telemetry/app_log.h"

namespace zorb::weather {

namespace {

using T = Cloud::Thickness;
using S = StormContents;

// The values fill the record by position, so the order here must match the field order of
// WeatherOptions: swapping two double fields there would still compile and silently shift the
// presets. The constants 4 and 20 land in lightningMaxBolts and lightningForkProbability and are
// the same for every row.
WeatherOptions row(T thickness, S storm, double intensity, double angle, double sun, double cloud,
                   double brightness, double smog, double dark, double glow) {
  return {thickness, storm, intensity, angle, 4, 20, sun, cloud, brightness, smog, dark, glow};
}

const std::map<std::string, WeatherOptions>& presets() {
  // A new key needs a lower-case first letter, or the normalized lookup will never find it.
  static const std::map<std::string, WeatherOptions> kPresets = {
      {"blizzard", row(T::ultra, S::rain, 300, 30, 0, 0.3, -0.1, 0.2, 1, 0)},
      {"blowingDust", row(T::ultra, S::dust, 100, 35, 0, 0.3, -0.1, 0.2, 0, 1)},
      {"blowingSnow", row(T::ultra, S::snow, 200, 30, 0, 0.3, -0.1, 0.2, 1, 0)},
      {"breezy", row(T::light, S::none, 0, 0, 1, 1, 0, 0, 0, 0)},
      {"clear", row(T::none, S::none, 0, 0, 1, 1, 0, 0, 0, 0)},
      {"cloudy", row(T::regular, S::none, 0, 0, 0.8, 0.8, 0, 0, 0.5, 0)},
      {"drizzle", row(T::none, S::rain, 8, 0, 0.5, 0.5, 0, 0, 0.2, 0)},
      {"flurries", row(T::none, S::snow, 10, 0, 0.3, 1, 0, 0, 0.2, 0)},
      {"foggy", row(T::ultra, S::none, 0, 0, 1, 0.4, 0, 0.8, 0.2, 0)},
      {"freezingDrizzle", row(T::none, S::rain, 12, 0, 0.2, 0.8, 0, 0, 0.6, 0)},
      {"freezingRain", row(T::none, S::rain, 50, 0, 0.2, 0.2, 0, 0, 0.7, 0)},
      {"frigid", row(T::none, S::none, 0, 0, 1, 0.8, 0, 0, 0.5, 0)},
      {"hail", row(T::ultra, S::hail, 80, 0, 0.1, 0.5, 0, 0, 0.8, 0)},
      {"haze", row(T::ultra, S::none, 0, 0, 1, 0.4, 0, 0.8, 0, 0.8)},
      {"heavyRain", row(T::ultra, S::rain, 200, 0, 0.1, 0.6, 0, 0, 0.8, 0)},
      {"heavySnow", row(T::ultra, S::snow, 100, 0, 0.1, 0.6, 0, 0, 0.7, 0)},
      {"hot", row(T::none, S::none, 0, 0, 1, 0.4, 0, 0, 0, 0.2)},
      {"hurricane", row(T::ultra, S::rain, 100, 30, 0.1, 0.3, 0, 0, 0.9, 0)},
      {"isolatedThunderstorms", row(T::ultra, S::rain, 100, 30, 0.1, 0.3, 0, 0, 0.9, 0)},
      {"mostlyClear", row(T::light, S::none, 0, 0, 1, 1, 0, 0, 0, 0)},
      {"mostlyCloudy", row(T::thick, S::none, 0, 0, 1, 1, 0, 0, 0, 0)},
      {"partlyCloudy", row(T::regular, S::none, 0, 0, 1, 1, 0, 0, 0, 0)},
      {"rain", row(T::ultra, S::rain, 50, 0, 0.5, 1, 0, 0, 0.8, 0)},
      {"scatteredThunderstorms", row(T::ultra, S::rain, 100, 35, 0.5, 1, 0, 0, 0.9, 0)},
      {"sleet", row(T::thick, S::snow, 5, 0, 1, 1, 0, 0, 0.2, 0)},
      {"smoky", row(T::ultra, S::none, 0, 0, 1, 0.4, 0, 0.9, 0, 0)},
      {"snow", row(T::none, S::snow, 50, 0, 0.3, 1, 0, 0, 0.5, 0)},
      {"strongStorms", row(T::ultra, S::rain, 100, 35, 0.5, 0.3, 0, 0, 0.9, 0)},
      {"sunFlurries", row(T::regular, S::snow, 10, 0, 0.9, 1, 0, 0, 0.2, 0)},
      {"sunShowers", row(T::regular, S::rain, 10, 0, 0.9, 1, 0, 0, 0.2, 0)},
      {"thunderstorms", row(T::ultra, S::rain, 80, 15, 0.2, 0.3, 0, 0, 0.9, 0)},
      {"tropicalStorm", row(T::ultra, S::rain, 80, 15, 0.2, 0.3, 0, 0, 0.9, 0.2)},
      {"windy", row(T::light, S::none, 0, 0, 1, 0.6, 0, 0, 0, 0)},
      {"wintryMix", row(T::none, S::snow, 50, 0, 0.8, 1, 0, 0, 0.2, 0)},
  };
  return kPresets;
}

}  // namespace

// "HeavyRain" becomes "heavyRain" and gives ultra clouds, rain at intensity 200 and a darkness of
// 0.8.
WeatherOptions WeatherOptions::preset(const std::string& conditionCode) {
  const auto& table = presets();
  auto it = table.find(normalizedConditionCode(conditionCode));
  if (it != table.end()) return it->second;
  // Logs the code as received, not its normalized form, so the message shows what the card really
  // held.
  telemetry::logMessage("[Weather] unknown case: " + conditionCode, telemetry::LogLevel::error);
  // The "clear" row has to stay in the table, since at() throws when the key is absent.
  return table.at("clear");
}

}  // namespace zorb::weather
