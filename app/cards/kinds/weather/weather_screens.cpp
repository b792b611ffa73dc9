/*
 * Builds gallery pages whose time and random draws are fixed. The card pages turn a table of looks
 * into sample JSON, decode it as cards and show them under a set `now`, unit and seed. The scenes
 * page steps the weather objects by hand, 1/60 second at a time, then paints their final state on
 * still canvases. Anything new that varies between runs has to be pinned in the same way.
 */
#include "app/cards/kinds/weather/weather_screens.h"

#include <memory>
#include <vector>

#include "app/cards/kinds/weather/lightning.h"
#include "app/cards/kinds/weather/scene_random.h"
#include "app/cards/kinds/weather/stars.h"
#include "app/cards/kinds/weather/storm.h"
#include "app/cards/kinds/weather/weather_card_kind.h"
#include "app/cards/kinds/weather/weather_card_view.h"
#include "app/cards/kinds/weather/weather_options.h"
#include "app/cards/kinds/weather/weather_rows.h"
#include "app/cards/kinds/weather/weather_sample_cards.h"
#include "app/cards/kinds/weather/weather_scene_view.h"
#include "app/cards/kinds/weather/weather_unit_store.h"
#include "platform/ui/canvas/canvas.h"
#include "platform/ui/declarative/gradients.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::weather {

using namespace ui::nodes;
using ui::Node;

namespace {

// 2024-05-01T12:07:00Z; the screens' "now".
const Date kNow = Date::fromUnixSeconds(1714565220);

// One row of the card table. utcHour is fractional, so 12.1 means 12:06 UTC; low and high are the
// middle values that dailySeries varies by day.
struct CardLook {
  const char* id;
  const char* city;
  const char* zone;
  double latitude, longitude;
  double utcHour;  // when the card was made, on 2024-05-01
  const char* condition;
  double current, low, high;
  int days;
};

SampleWeather sampleOf(const CardLook& look) {
  SampleWeather s;
  s.id = look.id;
  s.cityOrCountry = look.city;
  s.timezone = look.zone;
  s.latitude = look.latitude;
  s.longitude = look.longitude;
  s.createdAt = Date::fromUnixSeconds(1714521600 + look.utcHour * 3600);
  s.currentTemperature = look.current;
  s.currentCondition = look.condition;
  // Both series start at midnight UTC whatever the look's zone, the instant that createdAt also
  // counts from.
  const Date midnight = Date::fromUnixSeconds(1714521600);
  s.days = dailySeries(midnight, look.days, look.condition, look.low, look.high);
  if (!s.days.empty()) s.days.back().conditionCode = "PartlyCloudy";
  // At least 48 hours are made, so a look with 0 days still has an hour holding kNow. That is hour
  // 12, whose step is 0, so the series begins at look.current itself.
  s.hours = hourlySeriesThrough(midnight, 24 * std::max(look.days, 2), look.condition, kNow, look.current);
  return s;
}

Node cardOf(const CardLook& look) {
  static const cards::ZorbCardDecoder decoder = weatherCardDecoder();
  // Because the sample goes through text and the decoder, one that the decoder rejects shows its
  // error message in the card's place while the other cards still draw.
  auto card = decoder.fromJSONString(sampleWeatherCardJson(sampleOf(look)), Date::fromUnixSeconds(0));
  if (!card) return Text(card.error().message());
  return WeatherCardView(*card);
}

Node cardPage(bool fahrenheit) {
  static auto fahrenheitUnits = std::make_shared<WeatherUnitStore>(nullptr);
  // The lambda lets setFahrenheit run once, as part of the static's initialisation. Later builds
  // of the page get the same store.
  static auto celsiusUnits = [] {
    auto u = std::make_shared<WeatherUnitStore>(nullptr);
    u->setFahrenheit(false);
    return u;
  }();
  // The last three rows are edge cases: a zone name ICU does not know, a latitude and longitude
  // beyond 90 and 180, and an empty day list.
  const CardLook looks[] = {
      {"clear-day", "Paris", "Europe/Paris", 48.86, 2.35, 12.1, "Clear", 21.5, 9, 22, 7},
      {"clear-night", "Reykjavik", "Atlantic/Reykjavik", 64.15, -21.94, 23.9, "MostlyClear", -2.5, -6, 4, 5},
      {"storms", "Miami", "America/New_York", 25.76, -80.19, 16, "Thunderstorms", 28, 24, 31, 5},
      {"blizzard", "Winnipeg", "America/Winnipeg", 49.9, -97.14, 14.6, "Blizzard", -18, -25, -12, 4},
      {"snow-dusk", "Sapporo", "Asia/Tokyo", 43.06, 141.35, 9.6, "Snow", -1, -5, 2, 3},
      {"haze-unknown-zone", "Delhi", "Mars/Olympus", 28.61, 77.21, 6, "Haze", 35, 27, 41, 2},
      {"invalid-coordinate", "Nowhere", "UTC", 95, 200, 12, "Rain", 12, 9, 15, 3},
      {"no-days", "Lisbon", "Europe/Lisbon", 38.72, -9.14, 12, "Clear", 19, 0, 0, 0},
  };
  std::vector<Node> cards;
  for (const auto& look : looks) cards.push_back(cardOf(look));
  // The random source is new on each build, so its draws begin again from seed 42.
  return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 0}, std::move(cards)))
      .environmentObject(fahrenheit ? fahrenheitUnits : celsiusUnits)
      .environmentObject(std::make_shared<SceneRandom>(42))
      .environment(weatherNowKey, std::function<Date()>([] { return kNow; }));
}

// One frame of the scene: its layers stepped on a virtual clock for
// `seconds` at 60 frames a second, drawn as they stand.
Node sceneFrame(const char* title, double time, const WeatherOptions& options, double seconds, bool strike,
                bool meteor = false) {
  const ui::Size size{358, 220};
  // Each frame has its own source with the same seed, so adding or removing another frame leaves
  // this one unchanged. Within a frame, the order of construction and updates fixes which object
  // gets which draw.
  auto random = std::make_shared<SceneRandom>(7);
  // Shared so that the shower and the residue see the loop's writes through sceneClock.
  auto clock = std::make_shared<double>(0);
  SceneClock sceneClock = [clock] { return *clock; };
  auto field = std::make_shared<StarField>(*random, 0);
  auto shower = std::make_shared<MeteorShower>(random, sceneClock);
  auto lightning = std::make_shared<Lightning>(static_cast<int>(options.lightningMaxBolts),
                                               static_cast<int>(options.lightningForkProbability), random, 0);
  std::shared_ptr<Storm> storm;
  if (options.stormType != StormContents::none) {
    storm = std::make_shared<Storm>(options.stormType, static_cast<int>(options.rainIntensity), options.rainAngle,
                                    random, 0);
  }
  auto residue = std::make_shared<Residue>(options.stormType, options.rainIntensity, random, sceneClock);
  // The height matches the frame of the residue canvas below; change the two together, or the
  // residue is stepped for one size and drawn at another.
  const ui::Size residueSize{size.width, 62};
  const int frames = static_cast<int>(seconds * 60);
  // Starts at 1 because the objects were made at time 0. Two seconds give 120 steps, and taking
  // each time from the index avoids adding up rounding errors.
  for (int i = 1; i <= frames; ++i) {
    *clock = i / 60.0;
    field->update(*clock);
    shower->update(*clock, size);
    if (storm) storm->update(*clock, size);
    residue->update(*clock, residueSize);
    // Tapped three frames before the end: the bolt is half way down.
    if (strike && i == frames - 3) lightning->tap();
    // Follows the tap, so the strike is stepped in the same pass. With 120 frames the tap falls at
    // i = 117 and four updates come after it; with 3 frames or fewer there is no tap.
    lightning->update(*clock, size);
  }
  // The night frame waits for a meteor and shows it a quarter second in.
  if (meteor) {
    int extra = 0;
    // Moves the stars and meteors alone; storm, residue and lightning keep their state from the
    // end of the main loop.
    auto step = [&] {
      *clock += 1.0 / 60;
      field->update(*clock);
      shower->update(*clock, size);
    };
    while (shower->meteors.empty() && extra++ < 60 * 10) step();
    // 15 steps of 1/60 make the quarter second. The wait above gives up after 600 steps, ten
    // seconds, and these run all the same.
    for (int i = 0; i < 15; ++i) step();
  }
  const double date = *clock;
  std::vector<Node> layers;
  layers.push_back(Canvas([field, shower, date](ui::CanvasContext& c, ui::Size) { drawStars(c, *field, *shower, date); })
                       .mask(LinearGradient({ui::Color::white(), ui::Color::clear()}, ui::UnitPoint::top(),
                                            ui::UnitPoint::bottom()))
                       .opacity(starsOpacity(time)));
  layers.push_back(Canvas([lightning](ui::CanvasContext& c, ui::Size s) { lightning->draw(c, s); }));
  if (storm) layers.push_back(Canvas([storm](ui::CanvasContext& c, ui::Size s) { storm->draw(c, s); }));
  layers.push_back(VStack({Spacer(), Canvas([residue](ui::CanvasContext& c, ui::Size s) { residue->draw(c, s); })
                                         .frame(std::nullopt, 62)
                                         .offset(0, 30)}));
  Node scene = ZStack(std::move(layers))
                   .frame(size.width, size.height)
                   .mask(sceneMask(140, true))
                   .background(skyBackground(time, options))
                   .clipShape({ui::ShapeKind::roundedRectangle, 16, true});
  // The title also forms the identifier, so it has to differ from frame to frame.
  return VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 6},
                {Text(title).font(ui::Font::preferred(ui::TextStyle::headline)), std::move(scene)})
      .accessibilityIdentifier(std::string("weather.frame.") + title);
}

}  // namespace

Node weatherCardsScreen() { return cardPage(true); }
Node weatherCardsCelsiusScreen() { return cardPage(false); }

Node weatherScenesScreen() {
  const WeatherOptions clear = WeatherOptions::preset("clear");
  // The frames are stepped here, once per call. The reader below captures the finished nodes, so a
  // width change rearranges them without running the animations again.
  std::vector<Node> frames = {
      sceneFrame("night", 0.1, clear, 4, false, true),
      sceneFrame("dawn", 0.3, clear, 2, false),
      sceneFrame("day", 0.5, WeatherOptions::preset("partlyCloudy"), 2, false),
      sceneFrame("dusk", 0.78, WeatherOptions::preset("haze"), 2, false),
      sceneFrame("rain", 0.5, WeatherOptions::preset("heavyRain"), 3, false),
      sceneFrame("snow", 0.9, WeatherOptions::preset("heavySnow"), 3, false),
      sceneFrame("hail", 0.45, WeatherOptions::preset("hail"), 3, false),
      sceneFrame("dust", 0.6, WeatherOptions::preset("blowingDust"), 3, false),
      sceneFrame("lightning", 0.1, WeatherOptions::preset("thunderstorms"), 2, true),
      sceneFrame("blizzard", 0.5, WeatherOptions::preset("blizzard"), 3, false),
  };
  // Two columns on wide screens.
  return GeometryReader([frames](const ui::GeometryProxy& g) {
    const int columns = g.size.width >= 760 ? 2 : 1;
    std::vector<Node> rows;
    for (std::size_t i = 0; i < frames.size(); i += static_cast<std::size_t>(columns)) {
      std::vector<Node> row;
      // The bound ends a short last row at the end of the list: ten frames make five rows of two,
      // and an eleventh would stand alone.
      for (std::size_t j = i; j < std::min(frames.size(), i + static_cast<std::size_t>(columns)); ++j) row.push_back(frames[j]);
      rows.push_back(HStack({.alignment = ui::VerticalAlignment::top, .spacing = 16}, std::move(row)));
    }
    return ScrollView(VStack({.alignment = ui::HorizontalAlignment::leading, .spacing = 16}, std::move(rows))
                          .padding(16)
                          .maxWidth(1e300, ui::Alignment::topLeading()));
  });
}

// Holds function pointers, so listing the screens builds none of them.
std::vector<ui::SampleScreen> weatherSampleScreens() {
  return {
      {"weather-cards", weather::weatherCardsScreen,
       "cards in several conditions and times of day, collapsed and expanded, at once; `zorb cards DIR` draws a \"weathercard\" reply's from the app"},
      {"weather-cards-celsius", weather::weatherCardsCelsiusScreen,
       "the same cards in Celsius at once; `zorb cards DIR` draws them from the app with its unit switched"},
      {"weather-scenes", weather::weatherScenesScreen,
       "frames of the weather animations on a stepped scene clock"},
  };
}

}  // namespace zorb::weather
