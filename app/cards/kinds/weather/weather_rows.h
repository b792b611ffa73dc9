// The weather card's forecast rows: the horizontally scrolling hour strip
// (hour label, condition symbol, temperature per hour), the day list (day
// name, symbol, low, gauge, high per day; compact: a 100-point window whose
// bottom fades out around a clear capsule, or expanded: every row), the
// temperature gauge on the list's shared scale, and the temperature texts.
//
// The unit and the card's time zone come from the environment values the
// card sets; the current instant for "Today" and "Now" from `weatherNowKey`.
// Temperatures are degrees Celsius; only the texts convert them.
//
// Built on the main loop.
//
//   Node rows = VStack({HourWeathersView(day.hours), DayWeathersView(false, days)});
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/cards/kinds/weather/day_weather.h"
#include "app/cards/kinds/weather/weather_time_zone.h"
#include "platform/ui/declarative/node.h"

namespace zorb::weather {

// Fahrenheit texts when true (the default).
extern const ui::EnvironmentKey<bool> weatherIsFahrenheitKey;
// The card's zone; none means the device's zone read once per process.
extern const ui::EnvironmentKey<std::shared_ptr<const WeatherTimeZone>> weatherTimeZoneKey;
// The current instant; none means the system clock.
extern const ui::EnvironmentKey<std::function<Date()>> weatherNowKey;

// The zone a row reads from the environment value.
const WeatherTimeZone& resolvedTimeZone(const std::shared_ptr<const WeatherTimeZone>& zone);

// "23°": rounded half away from zero after the optional conversion; "--"
// for a value that is not finite or whose rounded value a 64-bit integer
// cannot hold.
std::string temperatureText(double celsius, bool fahrenheit);

// Where a gauge's segment lies as fractions of its width, each limited to
// 0...1 (a span of 0 gives 0 for both).
std::pair<double, double> gaugeFractions(double absoluteLow, double absoluteHigh, double low, double high);

ui::Node TemperatureHorizontalGauge(double absoluteLow, double absoluteHigh, double low, double high);
ui::Node HourWeathersView(std::vector<Hour> hours);
ui::Node DayWeathersView(bool isExpanded, std::vector<DayWeather> days);

}  // namespace zorb::weather
