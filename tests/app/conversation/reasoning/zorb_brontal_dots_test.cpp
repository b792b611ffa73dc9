/*
 * Checks the dots of the intro and progress grids as plain lists of position, fill and opacity.
 * Date, seed and grid size are all passed in, so the expected numbers are exact and need neither a
 * clock nor a view. The flicker values are pinned first, and the intro test then reuses one of
 * them to work out the opacity of a whole dot. Both grids share one geometry, which sets how many
 * columns fit.
 */
#include "app/conversation/reasoning/zorb_brontal_dots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorb::conversation {
namespace {

using DotsState = ZorbBrontalInitializingState;
using Fill = BrontalDot::Fill;

// The expected flicker values hold for this seed only; changing it means working them all out
// again.
constexpr std::uint64_t kSeed = 0x9E3779B97F4A7C15ULL;

TEST(BrontalDotsTest, FlickerFollowsPositionTickAndSeed) {
  // The values pin the exact mixing of row, column, tick and seed. A changed mix would still look
  // random on screen but fails here.
  static const struct {
    int row, column;
    double tick;
    std::uint64_t seed;
    double u;
  } cases[] = {
      {0, 0, 11900000000.0, kSeed, -0.1133759148855107},
      {0, 3, 11900000000.0, kSeed, 0.14649634045795729},
      {3, 1, 11900000000.0, kSeed, 0.4929926809159147},
      {2, 2, 11900000000.0, kSeed, -0.12038323396959597},
      {0, 0, 0, 1, -0.2},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(brontalFlicker(c.row, c.column, c.tick, c.seed), c.u) << c.row << "," << c.column;
  }
  EXPECT_NE(brontalFlicker(0, 0, 11900000000.0, kSeed), brontalFlicker(0, 0, 11900000000.0, kSeed + 2))
      << "another view flickers differently";
}

TEST(BrontalDotsTest, TheIntroGridLightsItsFirstColumnsThenSweeps) {
  const BrontalGridGeometry grid{.rows = 4, .width = 220};  // 40 columns of pitch 5.5
  ASSERT_EQ(grid.columns(), 40);
  // Four dots of 3 and the three gaps of 2.5 between them make 19.5. Dot plus gap is the pitch of
  // 5.5, and 220 / 5.5 gives the 40 columns.
  EXPECT_DOUBLE_EQ(grid.height(), 2.5 * 3 + 3 * 4);

  // 0.01 s into a tick of 0.15 s. Adding 0.1 further down gives 0.11, still inside the same tick,
  // so the flicker must not change.
  const double date = 11900000000.0 * 0.15 + 0.01;
  auto dormant = brontalInitializingDots(grid, DotsState::dormant, 4, date, std::nullopt, kSeed);
  ASSERT_EQ(dormant.size(), 16u) << "4 columns of 4 rows";
  for (const auto& d : dormant) EXPECT_DOUBLE_EQ(d.opacity, 0.15);
  EXPECT_DOUBLE_EQ(dormant.back().x, 3 * 5.5);
  EXPECT_DOUBLE_EQ(dormant.back().y, 3 * 5.5);
  for (const auto& d : brontalInitializingDots(grid, DotsState::flashing, 4, date, std::nullopt, kSeed)) {
    EXPECT_DOUBLE_EQ(d.opacity, 0.5);
  }
  // Initializing: base 0.5 - 0.35 * 0.1, spread 0.9, u of the dot and tick.
  auto flicker = brontalInitializingDots(grid, DotsState::initializing, 4, date, std::nullopt, kSeed);
  // The first dot is row 0, column 0, whose u is the first entry of the flicker table: 0.465 -
  // 0.102 is about 0.363.
  EXPECT_DOUBLE_EQ(flicker[0].opacity, 0.465 + 0.9 * -0.1133759148855107);
  EXPECT_EQ(brontalInitializingDots(grid, DotsState::initializing, 4, date + 0.1, std::nullopt, kSeed)[0].opacity,
            flicker[0].opacity)
      << "frozen within a tick";

  // One second into the sweep: 4 + 50 columns, capped at 40.
  EXPECT_EQ(brontalInitializingDots(grid, DotsState::initialized, 4, 101.0, 100.0, kSeed).size(), 160u);
  // 0.25 s / 0.02 s is 12.5, cut to 12 columns, plus the 4 already lit makes 16.
  EXPECT_EQ(brontalInitializingDots(grid, DotsState::initialized, 4, 100.25, 100.0, kSeed).size(), 4u * 16u)
      << "one more column every 20 ms, truncated";

  // A width of 5 is less than one pitch, so no column fits. Infinite and NaN widths have no usable
  // column count and must give an empty list too.
  static const BrontalGridGeometry empty[] = {{.rows = 4, .width = 5}, {.rows = 0, .width = 220},
                                              {.rows = 4, .width = std::numeric_limits<double>::infinity()},
                                              {.rows = 4, .width = std::nan("")}};
  for (const auto& g : empty) EXPECT_TRUE(brontalInitializingDots(g, DotsState::dormant, 4, 0, std::nullopt, 1).empty());
}

TEST(BrontalDotsTest, TheProgressGridFillsColumnsAndPulsesTheLeadDot) {
  const BrontalGridGeometry grid{.rows = 4, .width = 220};
  // Filled columns are progress * 40, rounded and held between 1 and 40: 0.5125 gives 20.5 and so
  // 21, and 1.5 gives 60 and so 40. The pulse sits in the last filled column, 20 in the first of
  // these.
  static const struct {
    const char* name;
    double progress;
    bool finished;
    int filled;
    std::optional<int> pulsing;  // the lead column, when its bottom dot pulses
  } cases[] = {
      {"nothing yet: one column", 0, false, 1, 0},
      {"half of 40", 0.5, false, 20, 19},
      {"rounds half away from zero", 0.5125, false, 21, 20},
      {"past the end: no pulse", 1.5, false, 40, std::nullopt},
      {"finished: no pulse", 0.5, true, 20, std::nullopt},
      {"not finite counts as nothing", std::nan(""), false, 1, 0},
      {"huge", 1e300, false, 40, std::nullopt},
      {"negative", -3, false, 1, 0},
  };
  for (const auto& c : cases) {
    const auto dots = brontalProgressDots(grid, c.progress, c.finished, 0.5);
    ASSERT_EQ(dots.size(), 160u) << c.name;
    for (const auto& d : dots) {
      // Row 3 is the bottom one of four. The 0.65 expected for it belongs to the time 0.5 passed
      // above; the other dots do not depend on the time.
      const bool lead = c.pulsing && d.column == *c.pulsing && d.row == 3;
      const bool accent = d.column < c.filled;
      EXPECT_EQ(d.fill, accent ? Fill::accent : Fill::secondary) << c.name << " column " << d.column;
      EXPECT_DOUBLE_EQ(d.opacity, lead ? 0.65 : accent ? 1 : 0.15) << c.name << " " << d.row << "," << d.column;
    }
  }
}

}  // namespace
}  // namespace zorb::conversation
