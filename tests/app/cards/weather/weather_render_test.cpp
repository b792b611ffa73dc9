// Draws the weather screens (cards in both units, scene frames) to PNG files
// under the build folder's renders/cards, light and dark, at phone and
// tablet widths, and checks the frames the pictures rely on.
#include <gtest/gtest.h>
#include <unicode/timezone.h>

#include <filesystem>
#include <memory>

#include "app/cards/weather/weather_screens.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/testing/test_app.h"
#include "platform/ui/text/freetype_text_measurer.h"

namespace zorb::weather {
namespace {

// One size and style to draw in. `suffix` ends the picture's file name and names the look in a
// failure message, so it must differ between looks or one picture would overwrite another.
struct Look {
  const char* suffix;
  ui::Size size;
  bool dark;
};

TEST(WeatherRenderTest, ScreensRenderWithTheirFramesInEveryLook) {
  std::unique_ptr<icu::TimeZone> saved(icu::TimeZone::createDefault());
  // The process's default zone becomes UTC while the screens are drawn, so that times in the
  // pictures do not depend on the machine. ICU takes ownership of the new zone; `saved` holds a
  // copy of the former one.
  icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("UTC"));
  auto fonts = ui::FreeTypeTextMeasurer::create();
  ui::RenderOptions options;
  // When the fonts cannot be made, options.fonts keeps its default, and the same value goes to the
  // test app below. Layout and drawing thus work from the same measurer, and text is drawn at the
  // size it was laid out for.
  if (fonts) options.fonts = fonts->get();
  const auto dir = std::filesystem::path(ZORB_RENDER_DIR) / "cards";
  std::filesystem::create_directories(dir);
  const Look looks[] = {{"phone-light", {390, 844}, false},
                        {"phone-dark", {390, 844}, true},
                        {"tablet-light", {1024, 1366}, false},
                        {"tablet-dark", {1024, 1366}, true}};
  const std::pair<const char*, ui::Node (*)()> screens[] = {{"weather-cards", weatherCardsScreen},
                                                            {"weather-cards-celsius", weatherCardsCelsiusScreen},
                                                            {"weather-scenes", weatherScenesScreen}};
  for (const auto& look : looks) {
    for (const auto& [name, screen] : screens) {
      SCOPED_TRACE(std::string(name) + "-" + look.suffix);
      ui::TestAppOptions o;
      o.screen = look.size;
      // The width picks the traits: 390 gives a phone, 1024 a pad.
      o.traits = look.size.width >= 600 ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
      o.traits.userInterfaceStyle = look.dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
      o.measurer = options.fonts;
      ui::TestApp app(o);
      app.setRoot(screen());
      app.advance(1);
      // The name is a C string, so it is wrapped in std::string to compare the characters and not
      // the pointers. The scenes screen is checked for its lightning frame instead of card
      // measurements.
      if (std::string(name) != "weather-scenes") {
        // Compact day lists keep 124 points, also with two days or none.
        auto lists = app.findAll(ui::byId("weather.days"));
        ASSERT_EQ(lists.size(), 7u);
        for (auto* list : lists) EXPECT_NEAR(app.frameInWindow(*list).height(), 124, 0.5);
        // Hour strips: cells at least 52 wide side by side, 2 apart.
        auto strip = app.findAll(ui::byId("weather.hour"), app.find(ui::byId("weather.hours")));
        // At least two cells are needed, because the gap is measured between the first and the
        // second.
        ASSERT_GE(strip.size(), 2u);
        EXPECT_GE(app.frameInWindow(*strip[0]).width(), 52);
        EXPECT_NEAR(app.frameInWindow(*strip[1]).minX() - app.frameInWindow(*strip[0]).maxX(), 2, 0.5);
        // Gauge segments lie inside their tracks.
        for (auto* gauge : app.findAll(ui::byId("weather.gauge"))) {
          // Both rectangles are in window coordinates, so they can be compared directly. Half a
          // point of slack at either end allows for rounding; the height must be exactly 4.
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
      const auto file = dir / (std::string(name) + "-" + look.suffix + ".png");
      // The options are shared by the looks, so the background is set anew before each picture.
      options.background = look.dark ? ui::Color::black() : ui::Color::white();
      ASSERT_TRUE(ui::ViewRenderer::writePng(app.window(), file, options));
      EXPECT_GT(std::filesystem::file_size(file), 1000u);
    }
  }
  // adoptDefault takes ownership, so the pointer is released; otherwise the zone would be deleted
  // twice.
  icu::TimeZone::adoptDefault(saved.release());
}

}  // namespace
}  // namespace zorb::weather
