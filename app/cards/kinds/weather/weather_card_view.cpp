/*
 * Turns a decoded weather card into a node tree. The overload that takes only the card looks up
 * the payload and passes copies to the main one, whose component closure does the work on a build:
 * it reads the unit store, the clock and the expanded state, derives the days, and lays header,
 * hours and days over the sky. Unit and zone travel down to the rows as environment values. Taps
 * go the other way, into the store or the expanded state, and the next build picks them up.
 */
#include "app/cards/kinds/weather/weather_card_view.h"

#include <memory>
#include <numbers>

#include "app/cards/kinds/weather/day_weather.h"
#include "app/cards/kinds/weather/weather_options.h"
#include "app/cards/kinds/weather/weather_rows.h"
#include "app/cards/kinds/weather/weather_scene_view.h"
#include "app/cards/kinds/weather/weather_unit_store.h"
#include "app/ui/solar.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::weather {

using namespace ui::nodes;
using ui::Node;

namespace {

// The fallback is one object for the process, so cards without a store in their environment share
// a unit: flipping it on one flips it for the others.
std::shared_ptr<WeatherUnitStore> unitStoreFrom(ui::BuildContext& ctx) {
  if (auto store = ctx.environmentObject<WeatherUnitStore>()) return store;
  static auto fallback = std::make_shared<WeatherUnitStore>(nullptr);
  return fallback;
}

// Hands back the label as it is, so the switch shows just its two letters without button
// decoration.
Node plain(const ui::ButtonStyleConfiguration& config) { return config.label; }

Node HeaderLabelView(const std::shared_ptr<WeatherUnitStore>& units, const WeatherTimeZone& zone, Date createdAt,
                     double temperature, const std::string& cityOrCountry) {
  const bool fahrenheit = units->isFahrenheit();
  // The closure holds the shared pointer by value, which keeps the store alive as long as the
  // button, and it reads the unit at the tap instead of relying on the value captured for drawing.
  // The letter of the unit in use is opaque, the other half transparent.
  Node unitSwitch = Button(HStack({.alignment = ui::VerticalAlignment::center, .spacing = 4},
                                  {Text("F").opacity(fahrenheit ? 1 : 0.5), Text("C").opacity(fahrenheit ? 0.5 : 1)}),
                           [units] { units->setFahrenheit(!units->isFahrenheit()); })
                        .buttonStyle(plain)
                        .offset(0, 17 * 0.32)
                        .accessibilityLabel(fahrenheit ? "Fahrenheit" : "Celsius")
                        .accessibilityIdentifier("weather.unit");
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 10},
                {HStack({.alignment = ui::VerticalAlignment::top},
                        {Text(temperatureText(temperature, fahrenheit))
                             .font(ui::Font::preferred(ui::TextStyle::largeTitle))
                             .accessibilityIdentifier("weather.temperature"),
                         std::move(unitSwitch)}),
                 VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6},
                        {Text(cityOrCountry)
                             .font(ui::Font::preferred(ui::TextStyle::title3))
                             .fontWeight(ui::FontWeight::semibold),
                         Text(formatTimeOfDay(zone, createdAt))
                             .fontWeight(ui::FontWeight::medium)
                             .accessibilityIdentifier("weather.time")})});
}

}  // namespace

double weatherSceneTime(Date createdAt, double latitude, double longitude) {
  auto solar = appui::Solar::make(createdAt, {latitude, longitude});
  if (!solar) return 0.7;
  return solar->dayProgress(createdAt);
}

Node WeatherCardView(const models::ZorbCard& zorbCard) {
  const WeatherCard* weather = zorbCard.payloadAs<WeatherCard>();
  if (!weather) return EmptyNode();
  return WeatherCardView(zorbCard, *weather);
}

// The component owns both values through its captures, because the closure can run after the
// caller's card is gone.
Node WeatherCardView(models::ZorbCard zorbCard, WeatherCard weatherCard) {
  return Component([zorbCard = std::move(zorbCard), weatherCard = std::move(weatherCard)](ui::BuildContext& ctx) {
    auto units = unitStoreFrom(ctx);
    // Subscribes the component to the store; without it a tap on the switch would change the unit
    // but leave the old texts standing.
    ctx.observe(units);
    auto isExpanded = ctx.state<bool>(false);
    auto nowFn = ctx.environment(weatherNowKey);
    const Date now = nowFn ? nowFn() : Date::fromSystemTime(std::chrono::system_clock::now());

    const WeatherTimeZone device = WeatherTimeZone::device();
    // A name that yields no zone falls back to the device's. The shared pointer lets the rows use
    // this same object through the environment.
    auto zone = std::make_shared<const WeatherTimeZone>(WeatherTimeZone::named(weatherCard.timezone).value_or(device));
    const std::vector<DayWeather> days = dayWeathers(weatherCard.weatherData, now, device);
    // Without forecast days the header shows the current temperature and
    // the sky is clear.
    const double temperature =
        days.empty() ? weatherCard.weatherData.currentWeather.temperature : days.front().temperature;
    const std::string condition = days.empty() ? std::string("clear") : days.front().conditionCode;
    const bool expanded = isExpanded.get();

    Node chevron = ImageNode(ui::Image::systemNamed("chevron.forward", 22))
                       .fontWeight(ui::FontWeight::medium)
                       .accessibilityIdentifier("weather.chevron")
                       .rotationEffect(expanded ? std::numbers::pi / 2 : 0)
                       .padding(ui::Edge::vertical, 12);
    // The label takes all spare width, which pushes the chevron to the far edge.
    Node header = HStack({.alignment = ui::VerticalAlignment::top},
                         {HeaderLabelView(units, *zone, zorbCard.createdAt, temperature, weatherCard.cityOrCountry)
                              .maxWidth(1e300, ui::Alignment::leading()),
                          std::move(chevron)})
                      .padding(ui::Edge::vertical, 14)
                      .padding(ui::Edge::horizontal, 16)
                      .padding(ui::Edge::top, 4);
    std::vector<Node> content{std::move(header)};
    // Both views need a first day: the strip shows only that day's hours, while the list shows
    // every day.
    if (!days.empty()) {
      content.push_back(HourWeathersView(days.front().hours));
      content.push_back(DayWeathersView(expanded, days));
    }
    // The whole card is the expand toggle's hit area; the unit switch
    // inside it handles its own taps.
    Node button = VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(content))
                      .foregroundColor(ui::Color::white())
                      .maxWidth(1e300, ui::Alignment::leading())
                      .contentShape({ui::ShapeKind::rectangle})
                      .onTapGesture([isExpanded] {
                        // Reads the state at the tap, so the toggle starts from the current value
                        // and not from the one this build was drawn with.
                        const bool next = !isExpanded.get();
                        ui::withAnimation(ui::Animation::spring(0.3, 1.0), [&] { isExpanded.set(next); });
                      })
                      .accessibilityIdentifier("weather.card");

    const bool dark = ctx.traits().isDark();
    const ui::Color border = dark ? ui::Color::white().opacity(0.05) : ui::Color::black().opacity(0.1);
    const double borderWidth = dark ? 2 : 0.75;
    WeatherSceneParams scene;
    scene.time = weatherSceneTime(zorbCard.createdAt, weatherCard.latitude, weatherCard.longitude);
    scene.options = WeatherOptions::preset(condition);
    // The order of the modifiers matters. The sky goes behind the content before the clip, so the
    // rounded corners cut it too; the border comes after the clip and takes no touches, so taps
    // reach the card below it; the padding comes last and stays outside the card as its margin.
    return button.environment(weatherIsFahrenheitKey, units->isFahrenheit())
        .environment(weatherTimeZoneKey, std::shared_ptr<const WeatherTimeZone>(zone))
        .background(WeatherSceneView(scene))
        .clipShape({ui::ShapeKind::roundedRectangle, 16, true})
        .overlay(RoundedRectangle(16, true).stroke(border, borderWidth).allowsHitTesting(false))
        .padding(ui::Edge::vertical, 14)
        .padding(ui::Edge::horizontal, 16);
  });
}

}  // namespace zorb::weather
