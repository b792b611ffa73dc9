// Draws the weather screens (cards in both units, scene frames) to PNG files
// under the build folder's renders/cards, light and dark, at phone and
// tablet widths, and checks the frames the pictures rely on.
#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <filesystem>
#include <memory>

#include "app/cards/kinds/weather/weather_screens.h"
#include "tests/app/cards/card_screen_pictures.h"

namespace zorb::weather {
namespace {

TEST(WeatherRenderTest, ScreensRenderWithTheirFramesInEveryLook) {
  std::unique_ptr<icu::TimeZone> saved(icu::TimeZone::createDefault());
  icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
  const auto check = [](ui::TestApp& app, std::string_view name, const cards::CardScreenLook&) {
    if (std::string(name) != "weather-scenes") {
      // Compact day lists keep 124 points, also with two days or none.
      auto lists = app.findAll(ui::byId("weather.days"));
      ASSERT_EQ(lists.size(), 7u);
      for (auto* list : lists) EXPECT_NEAR(app.frameInWindow(*list).height(), 124, 0.5);
      // Hour strips: cells at least 52 wide side by side, 2 apart.
      auto strip = app.findAll(ui::byId("weather.hour"), app.find(ui::byId("weather.hours")));
      ASSERT_GE(strip.size(), 2u);
      EXPECT_GE(app.frameInWindow(*strip[0]).width(), 52);
      EXPECT_NEAR(app.frameInWindow(*strip[1]).minX() - app.frameInWindow(*strip[0]).maxX(), 2, 0.5);
      // Gauge segments lie inside their tracks.
      for (auto* gauge : app.findAll(ui::byId("weather.gauge"))) {
        const ui::Rect track = app.frameInWindow(*gauge);
        for (auto* segment : app.findAll(ui::byId("weather.gauge.segment"), gauge)) {
          const ui::Rect s = app.frameInWindow(*segment);
          EXPECT_GE(s.minX(), track.minX() - 0.5);
          EXPECT_LE(s.maxX(), track.maxX() + 0.5);
          EXPECT_EQ(s.height(), 4);
        }
      }
    } else {
      EXPECT_TRUE(app.find(ui::byId("weather.frame.lightning")));
    }
  };
  cards::drawCardScreensInEveryLook({{"weather-cards", weatherCardsScreen},
                                     {"weather-cards-celsius", weatherCardsCelsiusScreen},
                                     {"weather-scenes", weatherScenesScreen}},
                                    check);
  icu::TimeZone::adoptDefault(saved.release());
}

}  // namespace
}  // namespace zorb::weather
