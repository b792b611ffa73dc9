/*
 * Builds the hour strip, the day list and its gauges, and the temperature texts they share with
 * the header. The row components read unit, zone and current instant from the environment when
 * they build, so the same data can be shown in another unit without new records. Temperatures stay
 * in Celsius through all the gauge arithmetic and are converted only as text. The day list first
 * finds the lowest and highest temperature of all its days, then draws each gauge against that
 * common range.
 */
#include "app/cards/kinds/weather/weather_rows.h"

#include <algorithm>
#include <cmath>

#include "app/cards/kinds/weather/sky_palette.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::weather {

using namespace ui::nodes;
using ui::Node;

const ui::EnvironmentKey<bool> weatherIsFahrenheitKey{"weatherIsFahrenheit", true};
const ui::EnvironmentKey<std::shared_ptr<const WeatherTimeZone>> weatherTimeZoneKey{"weatherTimeZone", nullptr};
// The null default is what sends readers to the system clock; a set function fixes the instant,
// for example for a repeatable rendering.
const ui::EnvironmentKey<std::function<Date()>> weatherNowKey{"weatherNow", nullptr};

namespace {

constexpr double kRowHeight = 22;  // the content height of a day row's cells

const ui::Color kGaugeCold(0, 230.0 / 255, 249.0 / 255, 1, ui::ColorSpace::displayP3);
const ui::Color kGaugeWarm(1, 118.0 / 255, 0, 1, ui::ColorSpace::displayP3);

Date nowFrom(ui::BuildContext& ctx) {
  auto now = ctx.environment(weatherNowKey);
  if (now) return now();
  return Date::fromSystemTime(std::chrono::system_clock::now());
}

Node symbol(const std::string& conditionCode, double pointSize) {
  return ImageNode(ui::Image::systemNamed(conditionSymbolName(conditionCode), pointSize));
}

// The first cell of the strip is set in bold by its position, whatever its label says.
Node HourWeatherView(int index, Hour hour) {
  return Component([index, hour](ui::BuildContext& ctx) {
    const WeatherTimeZone& zone = resolvedTimeZone(ctx.environment(weatherTimeZoneKey));
    const bool fahrenheit = ctx.environment(weatherIsFahrenheitKey);
    const Date now = nowFrom(ctx);
    return VStack({.alignment = ui::HorizontalAlignment::center, .spacing = 7},
                  {Text(formatHourLabel(zone, hour.forecastStart, now))
                       .font(ui::Font::preferred(ui::TextStyle::caption1))
                       .fontWeight(index == 0 ? ui::FontWeight::bold : ui::FontWeight::regular)
                       .padding(ui::Edge::horizontal, 16),
                   symbol(hour.conditionCode, 22).frame(std::nullopt, 32).padding(ui::Edge::horizontal, 16),
                   Text(temperatureText(hour.temperature, fahrenheit)).padding(ui::Edge::horizontal, 16)})
        .frame(52, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt)
        .accessibilityIdentifier("weather.hour");
  });
}

}  // namespace

// The reference does not own the zone: it is good only while a shared pointer elsewhere keeps the
// object alive, so use it within the build and do not store it.
const WeatherTimeZone& resolvedTimeZone(const std::shared_ptr<const WeatherTimeZone>& zone) {
  if (zone) return *zone;
  // The device's zone as it was at first use, kept for the process.
  static const WeatherTimeZone device = WeatherTimeZone::device();
  return device;
}

std::string temperatureText(double celsius, bool fahrenheit) {
  const double value = fahrenheit ? celsius * 9 / 5 + 32 : celsius;
  const double rounded = std::round(value);
  // The range check must come before the cast, because converting an out-of-range double to an
  // integer is undefined. The upper bound is 2^63 itself, one past the largest integer, hence >=
  // there and < at the lower end.
  if (!std::isfinite(rounded) || rounded < -9223372036854775808.0 || rounded >= 9223372036854775808.0) {
    return "--";
  }
  return std::to_string(static_cast<long long>(rounded)) + "\u00B0";
}

// On a scale of 10 to 30, a day from 15 to 25 gives 0.25 and 0.75.
std::pair<double, double> gaugeFractions(double absoluteLow, double absoluteHigh, double low, double high) {
  const double span = absoluteHigh - absoluteLow;
  // The negated test also catches NaN, which 0/0 yields when every day has one and the same
  // temperature; a plain f < 0 would let it through into the layout.
  auto limit = [](double f) { return !(f >= 0) ? 0.0 : std::min(f, 1.0); };
  return {limit((low - absoluteLow) / span), limit((high - absoluteLow) / span)};
}

Node TemperatureHorizontalGauge(double absoluteLow, double absoluteHigh, double low, double high) {
  const auto [lowFraction, highFraction] = gaugeFractions(absoluteLow, absoluteHigh, low, high);
  return GeometryReader([lowFraction, highFraction](const ui::GeometryProxy& g) {
           const double w = g.size.width;
           std::vector<Node> layers{Capsule().fill(ui::Color::white().opacity(0.08))};
           // With a width of 200 and fractions 0.25 and 0.75 the segment is 100 wide and starts 50
           // from the leading edge. Equal low and high give 0, and then only the faint track is
           // drawn.
           const double segment = w * (highFraction - lowFraction);
           // A day whose high lies below its low has no segment.
           if (segment > 0) {
             // The part of the full-width gradient that the segment covers.
             const std::vector<ui::GradientStop> full{{0, kGaugeCold}, {1, kGaugeWarm}};
             // Taking the colors at the segment's own ends makes a given temperature look the same
             // in every row. A fresh cold-to-warm gradient per segment would paint each day's low
             // in the coldest color.
             layers.push_back(LinearGradient({colorAt(full, lowFraction), colorAt(full, highFraction)},
                                             ui::UnitPoint::leading(), ui::UnitPoint::trailing())
                                  .clipShape({ui::ShapeKind::capsule, 0, true})
                                  .frame(segment, g.size.height)
                                  .accessibilityIdentifier("weather.gauge.segment")
                                  .padding(ui::EdgeInsets{0, w * lowFraction, 0, 0}));
           }
           return ZStack(ui::Alignment::leading(), std::move(layers))
               .frame(w, g.size.height, ui::Alignment::leading());
         })
      .clipShape({ui::ShapeKind::capsule, 0, true})
      .accessibilityIdentifier("weather.gauge");
}

// A cell's id is its start time, so it keeps its identity when the strip is rebuilt; the hours
// passed in should therefore have distinct starts.
Node HourWeathersView(std::vector<Hour> hours) {
  std::vector<Node> cells;
  for (std::size_t i = 0; i < hours.size(); ++i) {
    cells.push_back(HourWeatherView(static_cast<int>(i), hours[i])
                        .id(std::to_string(hours[i].forecastStart.timeIntervalSinceReferenceDate())));
  }
  return ScrollView(ui::ScrollAxis::horizontal,
                    HStack({.alignment = ui::VerticalAlignment::center, .spacing = 2}, std::move(cells))
                        .padding(ui::Edge::vertical, 8),
                    false)
      .accessibilityIdentifier("weather.hours");
}

Node DayWeathersView(bool isExpanded, std::vector<DayWeather> days) {
  return Component([isExpanded, days](ui::BuildContext& ctx) {
    const WeatherTimeZone& zone = resolvedTimeZone(ctx.environment(weatherTimeZoneKey));
    const bool fahrenheit = ctx.environment(weatherIsFahrenheitKey);
    const Date now = nowFrom(ctx);
    // These bounds stand only for an empty list, where no gauge is drawn. Otherwise the first day
    // replaces them, so that 0 and 100 do not stretch the scale: days of 10 to 20 and 14 to 30
    // give 10 to 30, and the second gauge runs from 0.2 to 1.
    double absoluteLow = 0, absoluteHigh = 100;
    if (!days.empty()) {
      absoluteLow = days.front().temperatureLow;
      absoluteHigh = days.front().temperatureHigh;
      for (const auto& d : days) {
        absoluteLow = std::min(absoluteLow, d.temperatureLow);
        absoluteHigh = std::max(absoluteHigh, d.temperatureHigh);
      }
    }
    // The grid as three columns; every cell of a row has the same height,
    // so the rows line up across them.
    auto cell = [](Node content, ui::Alignment alignment = ui::Alignment::leading()) {
      // A row is 22 + 2 * 7 = 36 points high in each column.
      return content.frame(std::nullopt, kRowHeight, alignment).padding(ui::Edge::vertical, 7).padding(ui::Edge::horizontal, 16);
    };
    // One pass fills all three lists, so equal positions belong to the same day, and the three
    // cells of a day carry the same id within their own columns.
    std::vector<Node> names, symbols, gauges;
    for (const auto& d : days) {
      names.push_back(cell(Text(formatDayName(zone, d.day, now))).id(d.id));
      symbols.push_back(cell(symbol(d.conditionCode, 17)).id(d.id));
      gauges.push_back(
          cell(HStack({.alignment = ui::VerticalAlignment::center, .spacing = 9},
                      {Text(temperatureText(d.temperatureLow, fahrenheit)).opacity(0.5),
                       TemperatureHorizontalGauge(absoluteLow, absoluteHigh, d.temperatureLow, d.temperatureHigh)
                           .frame(std::nullopt, 4),
                       Text(temperatureText(d.temperatureHigh, fahrenheit))}))
              .id(d.id)
              .accessibilityIdentifier("weather.day"));
    }
    // Zero spacing in all columns keeps the 36-point rows level with each other.
    const ui::nodes::VStackOptions column{.alignment = ui::HorizontalAlignment::leading, .spacing = 0};
    Node grid = HStack({.alignment = ui::VerticalAlignment::top, .spacing = 0},
                       {VStack(column, std::move(names)), VStack(column, std::move(symbols)),
                        VStack(column, std::move(gauges)).maxWidth(1e300, ui::Alignment::leading())});
    // The 100 points hold two full rows and 28 points of the third; top alignment makes these the
    // first days of the list.
    if (!isExpanded) grid = grid.frame(std::nullopt, 100, ui::Alignment::top());
    const ui::Color black = ui::Color::black();
    // Only the mask's opacity counts, not its color: black keeps the rows and clear hides them.
    // The last 24 points run from one to the other, which gives the fade at the bottom.
    Node base = VStack({.spacing = 0}, {Rectangle().fill(black),
                                        LinearGradient({black, ui::Color::clear()}, ui::UnitPoint::top(),
                                                       ui::UnitPoint::bottom())
                                            .frame(std::nullopt, 24)});
    // destinationOut erases the base where the capsule lies, and the blur softens the edge of that
    // gap.
    Node hole = Capsule()
                    .fill(black)
                    .frame(100, 24)
                    .blur(6)
                    .blendMode(ui::BlendMode::destinationOut);
    // When expanded, an opaque layer covers fade and gap, so every row shows in full. The mask has
    // the same structure in both states and only this opacity differs.
    Node mask = ZStack(ui::Alignment::bottom(), {std::move(base), std::move(hole)})
                    .overlay(ColorNode(black).opacity(isExpanded ? 1 : 0));
    return grid.padding(ui::Edge::vertical, 12).mask(std::move(mask)).accessibilityIdentifier("weather.days");
  });
}

}  // namespace zorb::weather
