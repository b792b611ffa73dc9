#include "app/cards/kinds/weather/weather_card_view.h"

#include <gtest/gtest.h>
#include <unicode/timezone.h>


#include <cmath>
#include <filesystem>
#include <limits>

#include "app/cards/kinds/weather/scene_random.h"
#include "app/cards/kinds/weather/weather_card_kind.h"
#include "app/cards/kinds/weather/weather_rows.h"
#include "app/cards/kinds/weather/weather_sample_cards.h"
#include "app/cards/kinds/weather/weather_scene_view.h"
#include "app/cards/kinds/weather/weather_unit_store.h"
#include "platform/ui/drawing/recording_context.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/views/canvas_view.h"
#include "tests/platform/foundation/temp_folder.h"

namespace zorb::weather {
namespace {

using ui::byAccessibilityLabel;
using ui::byId;
using ui::byText;
using ui::TestApp;

const Date kCreated = Date::fromUnixSeconds(1714565220);  // 2024-05-01T12:07:00Z

// Sets the device's zone for one test.
class DeviceZone {
 public:
  explicit DeviceZone(const char* id) : saved_(icu::TimeZone::createDefault()) {
    icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone(id));
  }
  ~DeviceZone() { icu::TimeZone::adoptDefault(saved_.release()); }

 private:
  std::unique_ptr<icu::TimeZone> saved_;
};

models::ZorbCard card(SampleWeather s) {
  static const cards::ZorbCardDecoder decoder = weatherCardDecoder();
  auto decoded = decoder.fromJSONString(sampleWeatherCardJson(s), Date::fromUnixSeconds(0));
  EXPECT_TRUE(decoded) << decoded.error().message();
  return *decoded;
}

SampleWeather parisSample(int days = 5) {
  SampleWeather s;
  const Date midnight = Date::fromUnixSeconds(1714514400);  // 2024-05-01T00:00:00+02:00
  s.days = dailySeries(midnight, days, "Rain", 8, 18);
  s.hours = hourlySeries(midnight, 24 * days, "Rain", 12);
  return s;
}

ui::Node cardNode(const models::ZorbCard& c) { return WeatherCardView(c); }

ui::Node withServices(ui::Node node, std::shared_ptr<WeatherUnitStore> units, Date now = kCreated) {
  return node.environmentObject(std::move(units))
      .environmentObject(std::make_shared<SceneRandom>(1))
      .environment(weatherNowKey, std::function<Date()>([now] { return now; }));
}

TEST(TemperatureTextTest, RoundsHalvesAwayFromZeroInEitherUnit) {
  struct Case {
    double celsius;
    bool fahrenheit;
    const char* text;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {21.5, false, "22°"}, {21.5, true, "71°"},  {-2.5, false, "-3°"}, {-0.4, false, "0°"},
      {-0.5, false, "-1°"}, {-0.5, true, "31°"},  {20, true, "68°"},    {std::nan(""), false, "--"},
      {inf, true, "--"},    {-inf, false, "--"},  {9.3e18, false, "--"}, {1e300, true, "--"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.celsius << (c.fahrenheit ? " F" : " C"));
    EXPECT_EQ(temperatureText(c.celsius, c.fahrenheit), c.text);
  }
}

TEST(TemperatureGaugeTest, SegmentsSitOnTheSharedScale) {
  struct Case {
    double absLow, absHigh, low, high, from, to;
  };
  const Case cases[] = {
      {3, 14, 5, 14, 2.0 / 11, 1}, {3, 14, 3, 10, 0, 7.0 / 11}, {5, 5, 5, 5, 0, 0},
      {3, 14, -10, 20, 0, 1},      {3, 14, 12, 8, 9.0 / 11, 5.0 / 11},
  };
  for (const auto& c : cases) {
    auto [from, to] = gaugeFractions(c.absLow, c.absHigh, c.low, c.high);
    EXPECT_NEAR(from, c.from, 1e-12);
    EXPECT_NEAR(to, c.to, 1e-12);
  }
}

TEST(WeatherSceneTimeTest, FollowsTheDaylightAtThePlaceAndFallsBackForBadCoordinates) {
  // London, 2024-06-21: sunrise 03:43Z, sunset 20:21Z.
  const Date morning = Date::fromUnixSeconds(1718928000 + 2 * 3600);
  const Date night = Date::fromUnixSeconds(1718928000 + 21 * 3600);
  const Date noon = Date::fromUnixSeconds(1718928000 + 12 * 3600);
  {
    DeviceZone zone("UTC");
    EXPECT_EQ(weatherSceneTime(morning, 51.5, -0.13), 0);
    EXPECT_EQ(weatherSceneTime(night, 51.5, -0.13), 1);
    const double t = weatherSceneTime(noon, 51.5, -0.13);
    EXPECT_GT(t, 0.45);
    EXPECT_LT(t, 0.55);
  }
  EXPECT_EQ(weatherSceneTime(noon, 95, 0), 0.7);
  EXPECT_EQ(weatherSceneTime(noon, 10, -181), 0.7);
}

TEST(WeatherCardViewTest, HeaderShowsCurrentTemperaturePlaceAndLocalTime) {
  DeviceZone device("UTC");
  TestApp app;
  auto units = std::make_shared<WeatherUnitStore>(nullptr);
  units->setFahrenheit(false);
  SampleWeather s = parisSample();
  app.setRoot(withServices(cardNode(card(s)), units));
  app.layout();
  EXPECT_TRUE(app.find(byText("22°")));  // 21.5 current, not the day's 18
  EXPECT_TRUE(app.find(byText("Paris")));
  EXPECT_TRUE(app.find(byText("2:07PM")));

  s.timezone = "Mars/Olympus";
  app.setRoot(withServices(cardNode(card(s)), units));
  app.layout();
  EXPECT_TRUE(app.find(byText("12:07PM")));  // the device's zone
}

TEST(WeatherCardViewTest, TheUnitSwitchChangesEveryCardAndSurvivesARestart) {
  DeviceZone device("UTC");
  const foundation::testing::TempFolder folder;
  const std::filesystem::path file = folder / "settings.json";
  {
    auto defaults = foundation::UserDefaults::open(file);
    ASSERT_TRUE(defaults);
    auto units = std::make_shared<WeatherUnitStore>(std::shared_ptr<foundation::UserDefaults>(std::move(*defaults)));
    EXPECT_TRUE(units->isFahrenheit());  // absent means Fahrenheit
    TestApp app;
    SampleWeather a = parisSample(), b = parisSample();
    b.currentTemperature = 20;
    b.id = "weather-2";
    app.setRoot(withServices(ui::nodes::VStack({cardNode(card(a)), cardNode(card(b))}), units));
    app.layout();
    EXPECT_TRUE(app.find(byText("71°")));
    EXPECT_TRUE(app.find(byText("68°")));
    // The switch names the unit shown, as a person reads it off the card.
    EXPECT_EQ(app.findAll(byAccessibilityLabel("Fahrenheit")).size(), 2U);
    const double daysHeight = app.frameInWindow(*app.find(byId("weather.days"))).height();
    ASSERT_TRUE(app.tap(*app.find(byId("weather.unit"))));
    app.advance(0.1);
    EXPECT_TRUE(app.find(byText("22°")));
    EXPECT_TRUE(app.find(byText("20°")));
    EXPECT_FALSE(app.find(byText("71°")));
    EXPECT_EQ(app.findAll(byAccessibilityLabel("Celsius")).size(), 2U);
    EXPECT_TRUE(app.findAll(byAccessibilityLabel("Fahrenheit")).empty());
    // The switch does not expand the card.
    EXPECT_EQ(app.frameInWindow(*app.find(byId("weather.days"))).height(), daysHeight);
  }
  auto reopened = foundation::UserDefaults::open(file);
  ASSERT_TRUE(reopened);
  WeatherUnitStore again(std::shared_ptr<foundation::UserDefaults>(std::move(*reopened)));
  EXPECT_FALSE(again.isFahrenheit());
}

TEST(WeatherCardViewTest, ATapExpandsTheDayListAndTurnsTheChevron) {
  DeviceZone device("UTC");
  TestApp app;
  app.setRoot(withServices(cardNode(card(parisSample(10))), std::make_shared<WeatherUnitStore>(nullptr)));
  app.layout();
  ui::View* days = app.find(byId("weather.days"));
  ASSERT_TRUE(days);
  EXPECT_NEAR(app.find(byId("weather.chevron"))->transformToRoot().a, 1, 1e-6);
  EXPECT_EQ(app.frameInWindow(*days).height(), 124);
  EXPECT_EQ(app.findAll(byId("weather.day")).size(), 10u);
  ASSERT_TRUE(app.tap(*app.find(byId("weather.chevron"))));
  app.advance(1.5);
  days = app.find(byId("weather.days"));
  EXPECT_EQ(app.frameInWindow(*days).height(), 24 + 10 * 36);
  // Turned a quarter clockwise: +x now points down.
  ui::View* chevron = app.find(byId("weather.chevron"));
  EXPECT_NEAR(chevron->transformToRoot().b, 1, 1e-6);
  EXPECT_NEAR(chevron->transformToRoot().a, 0, 1e-6);
  ASSERT_TRUE(app.tap(*chevron));
  app.advance(1.5);
  EXPECT_EQ(app.frameInWindow(*app.find(byId("weather.days"))).height(), 124);
}

TEST(WeatherCardViewTest, RowsShowHoursAndGaugeSegmentsOnTheSharedScale) {
  DeviceZone device("UTC");
  TestApp app;
  SampleWeather s = parisSample(3);
  s.days[0].low = 3, s.days[0].high = 10;
  s.days[1].low = 5, s.days[1].high = 14;
  s.days[2].low = 8, s.days[2].high = 12;
  app.setRoot(withServices(cardNode(card(s)), std::make_shared<WeatherUnitStore>(nullptr)));
  app.layout();
  // Hours from 12:00 UTC (the current hour) for 24 hours after; the feed
  // ends at 22:00 UTC on May 3.
  auto hours = app.findAll(byId("weather.hour"));
  EXPECT_EQ(hours.size(), 25u);
  EXPECT_TRUE(app.find(byText("Now")));
  for (auto* h : hours) EXPECT_GE(app.frameInWindow(*h).width(), 52);
  auto gauges = app.findAll(byId("weather.gauge"));
  auto segments = app.findAll(byId("weather.gauge.segment"));
  ASSERT_EQ(gauges.size(), 3u);
  ASSERT_EQ(segments.size(), 3u);
  const ui::Rect track = app.frameInWindow(*gauges[1]);
  const ui::Rect segment = app.frameInWindow(*segments[1]);
  EXPECT_NEAR(segment.minX() - track.minX(), track.width() * 2 / 11, 0.01);
  EXPECT_NEAR(segment.maxX(), track.maxX(), 0.01);
  EXPECT_EQ(track.height(), 4);
}

TEST(WeatherCardViewTest, DayNamesFollowTheCardsZoneWhenItHasAnotherDate) {
  DeviceZone device("UTC");
  TestApp app;
  SampleWeather s;
  s.timezone = "Asia/Tokyo";
  const Date tokyoMidnight = Date::fromUnixSeconds(1714489200);  // 2024-05-01T00:00:00+09:00
  s.days = dailySeries(tokyoMidnight, 3, "Clear", 10, 20);
  // 23:30 UTC on May 1 is 08:30 on May 2 in Tokyo.
  const Date now = Date::fromUnixSeconds(1714606200);
  app.setRoot(withServices(cardNode(card(s)), std::make_shared<WeatherUnitStore>(nullptr), now));
  app.layout();
  // Tokyo's days start on Wednesday May 1: May 2 is today there.
  std::vector<std::string> names;
  for (const char* name : {"Today", "Wed", "Thu", "Fri"}) {
    if (app.find(byText(name))) names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Today", "Wed", "Fri"}));
}

TEST(WeatherCardViewTest, ACardWithoutDaysShowsItsHeaderAndAnEmptyClearSky) {
  DeviceZone device("UTC");
  TestApp app;
  SampleWeather s;
  s.currentTemperature = -0.4;
  auto units = std::make_shared<WeatherUnitStore>(nullptr);
  units->setFahrenheit(false);
  app.setRoot(withServices(cardNode(card(s)), units));
  app.layout();
  EXPECT_TRUE(app.find(byText("0°")));
  EXPECT_FALSE(app.find(byId("weather.days")));
  EXPECT_FALSE(app.find(byId("weather.storm")));
  EXPECT_TRUE(app.find(byId("weather.residue")));
}

TEST(WeatherSceneViewTest, LayersFollowTheOptions) {
  TestApp app;
  auto scene = [&](const char* code) {
    WeatherSceneParams p;
    p.options = WeatherOptions::preset(code);
    app.setRoot(WeatherSceneView(p).environmentObject(std::make_shared<SceneRandom>(1)).frame(390, 300));
    app.layout();
  };
  scene("clear");
  EXPECT_FALSE(app.find(byId("weather.storm")));
  EXPECT_TRUE(app.find(byId("weather.lightning")));
  ui::View* residue = app.find(byId("weather.residue"));
  ASSERT_TRUE(residue);
  // The residue band: 62 tall, its middle line 1 point above the bottom.
  const ui::Rect band = app.frameInWindow(*residue);
  const ui::Rect whole = app.frameInWindow(*app.find(byId("weather.scene")));
  EXPECT_EQ(band.height(), 62);
  EXPECT_NEAR(band.midY(), whole.maxY() - 1, 0.01);
  scene("Blizzard");
  EXPECT_TRUE(app.find(byId("weather.storm")));
}

TEST(WeatherSceneViewTest, TurningOffAutomaticallyStopsTheAnimationsAfterThreeSeconds) {
  TestApp app;
  WeatherSceneParams p;
  p.options = WeatherOptions::preset("rain");
  p.turnOffAutomatically = true;
  app.setRoot(WeatherSceneView(p).environmentObject(std::make_shared<SceneRandom>(1)).frame(390, 300));
  app.layout();
  // Draws a frame; the dates the canvases advanced to in it.
  auto frameDates = [&] {
    ui::RecordingContext ctx;
    ui::ViewRenderer::draw(app.window(), ctx);
    std::vector<std::optional<double>> dates;
    for (auto* v : app.findAll(ui::byType("Canvas"))) dates.push_back(static_cast<ui::CanvasView*>(v)->lastUpdateDate);
    return dates;
  };
  app.advance(1);
  // The stars are hidden by day and never drawn; the other layers advance
  // to the latest frame.
  int advanced = 0;
  for (const auto& d : frameDates()) {
    if (d) {
      EXPECT_NEAR(*d, app.window().timeline().now(), 1.0 / 60 + 1e-9);
      ++advanced;
    }
  }
  EXPECT_EQ(advanced, 3);
  app.advance(2.5);
  for (const auto& d : frameDates()) EXPECT_FALSE(d);
  app.advance(1);
  for (const auto& d : frameDates()) EXPECT_FALSE(d);
}

}  // namespace
}  // namespace zorb::weather
