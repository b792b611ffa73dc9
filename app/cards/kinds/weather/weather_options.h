// WeatherOptions: the parameters of the animated sky scene for one weather
// condition (what falls and how much, lightning settings, tints), and the
// preset table by condition code.
//
// Plain values; any thread.
//
//   WeatherOptions o = WeatherOptions::preset("HeavyRain");  // rain, 200 particles
#pragma once

#include <string>

#include "app/cards/kinds/weather/storm.h"

namespace zorb::weather {

namespace Cloud {
enum class Thickness { none, thin, light, regular, thick, ultra };
}  // namespace Cloud

struct WeatherOptions {
  Cloud::Thickness cloudThickness = Cloud::Thickness::none;
  StormContents stormType = StormContents::none;
  double rainIntensity = 0;
  double rainAngle = 0;  // degrees away from straight down
  double lightningMaxBolts = 4;
  double lightningForkProbability = 20;
  double sunOpacity = 1;
  double cloudOpacity = 1;
  double cloudBrightness = 0;
  double smogOpacity = 0;
  double darkOpacity = 0;
  double glowOpacity = 0;

  // Memberwise; a NaN field makes two records unequal.
  bool operator==(const WeatherOptions&) const = default;

  // The options of a condition code, compared after lowering its first
  // character. An unknown code logs "[Weather] unknown case: <code>" as an
  // error and gives the "clear" options.
  static WeatherOptions preset(const std::string& conditionCode);
};

}  // namespace zorb::weather
