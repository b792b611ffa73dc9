/*
 * Checks the colours and star opacity that the sky takes from gradient stops at a given time.
 * Times and stop locations share one scale on which 0.5 falls in full day, and values between two
 * stops are mixed in proportion. The expected mixes are computed from the stop colours themselves,
 * so these tests rely on the order of the stops.
 */
#include "app/cards/kinds/weather/sky_palette.h"

#include <gtest/gtest.h>

#include "app/cards/kinds/weather/weather_scene_view.h"

namespace zorb::weather {
namespace {

void expectColor(const ui::Color& actual, const ui::Color& expected) {
  EXPECT_NEAR(actual.red(), expected.red(), 1e-9);
  EXPECT_NEAR(actual.green(), expected.green(), 1e-9);
  EXPECT_NEAR(actual.blue(), expected.blue(), 1e-9);
  EXPECT_NEAR(actual.alpha(), expected.alpha(), 1e-9);
}

TEST(SkyPaletteTest, HsbColoursMatchTheirDefinitions) {
  // HSB 0.6, 0.6, 0.6: blue-ish with red lowest.
  const ui::Color day = colorFromHSB(0.6, 0.6, 0.6);
  EXPECT_NEAR(day.blue(), 0.6, 1e-12);
  EXPECT_NEAR(day.red(), 0.24, 1e-12);
  // Hue 0.6 × 6 = 3.6 lies in the sector where blue is highest. Red is 0.6 × (1 − 0.6) = 0.24 and
  // green is 0.6 × (1 − 0.6 × 0.6) = 0.384.
  EXPECT_NEAR(day.green(), 0.384, 1e-12);
  EXPECT_EQ(day.colorSpace(), ui::ColorSpace::displayP3);
  const ui::Color smogTop = skyTints().smogTop;
  EXPECT_NEAR(smogTop.red(), 0.7, 1e-12);
  EXPECT_NEAR(skyTints().smogBottom.green(), 0.5, 1e-12);
  EXPECT_NEAR(smogTop.alpha(), 1, 1e-12);
}

TEST(SkyPaletteTest, ColorAtInterpolatesBetweenTheStopsAroundALocation) {
  const auto& top = skyTopStops();
  const ui::Color night = top[0].color, dawn = top[2].color;
  expectColor(colorAt(top, -1), night);
  expectColor(colorAt(top, 0), night);
  expectColor(colorAt(top, 2), top.back().color);
  expectColor(colorAt(top, 0.33), dawn);
  // t is 0.05 / 0.08 = 0.625, so the result is 62.5% dawn. The stop at 0.25 must still have the
  // night colour for this to hold.
  const double t = (0.3 - 0.25) / (0.33 - 0.25);
  expectColor(colorAt(top, 0.3), ui::Color((1 - t) * night.red() + t * dawn.red(),
                                           (1 - t) * night.green() + t * dawn.green(),
                                           (1 - t) * night.blue() + t * dawn.blue(), 1));
  const std::vector<ui::GradientStop> one{{0.4, ui::Color(0.1, 0.2, 0.3, 0.4)}};
  for (double x : {-1.0, 0.4, 0.9}) expectColor(colorAt(one, x), ui::Color(0.1, 0.2, 0.3, 0.4));
  const std::vector<ui::GradientStop> same{{0.5, ui::Color::black()}, {0.5, ui::Color::white()}};
  // Two stops at one location leave no distance to divide by; the first one wins.
  expectColor(colorAt(same, 0.5), ui::Color::black());
}

TEST(SkyPaletteTest, StarsShowAtNightAndFadeAroundDawnAndDusk) {
  struct Case {
    double time, opacity;
  };
  // 0.29 is halfway between 0.25 and 0.33, where the stars fade out, hence 0.5.
  const Case cases[] = {{0.1, 1}, {0.9, 1}, {0.5, 0}, {0.29, 0.5}, {0.8, 0.5}, {0.33, 0}, {0.82, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    EXPECT_NEAR(starsOpacity(c.time), c.opacity, 1e-9);
  }
}

TEST(SkyPaletteDeathTest, AnEmptyStopListStopsTheProgram) {
  // The call runs in a child process, so its abort does not end the test run.
  EXPECT_DEATH(colorAt({}, 0.5), "Attempted to read color from empty stop array.");
}

}  // namespace
}  // namespace zorb::weather
