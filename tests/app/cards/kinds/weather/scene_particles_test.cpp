/*
 * Steps lightning, stars, meteors, storm drops and ground residue through chosen moments and
 * checks where their particles end up. The models take absolute times and work out the step from
 * their previous update, so the tests pass rising times, not durations. Lightning, stars and
 * storms receive their start time directly, while meteors and residue read it from a clock
 * function that the tests control. Random values come from seeded generators, so a run repeats
 * exactly; most checks still test ranges rather than the drawn values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/cards/kinds/weather/lightning.h"
#include "app/cards/kinds/weather/stars.h"
#include "app/cards/kinds/weather/storm.h"

namespace zorb::weather {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Makes a new generator per call, so models built with the same seed draw the same sequence and do
// not disturb one another.
SceneRandomRef seeded(std::uint64_t seed = 7) { return std::make_shared<SceneRandom>(seed); }

// A scene clock the test moves by hand.
struct TestClock {
  double now = 1000;
  // The returned function holds a pointer to this object, so the TestClock must outlive the model
  // and stay where it is. Changes to now are seen at the next read.
  SceneClock fn() {
    return [this] { return now; };
  }
};

TEST(LightningTest, TapsStartAStrikeOnlyWhileWaiting) {
  Lightning l(4, 20, seeded(), 0);
  const ui::Size size{300, 200};
  l.tap();
  EXPECT_EQ(l.state, Lightning::State::preparing);
  l.update(0.016, size);
  ASSERT_EQ(l.state, Lightning::State::striking);
  ASSERT_EQ(l.bolts.size(), 1u);
  // The start keeps 50 away from both sides: on a width of 300 that leaves 50 to 250.
  EXPECT_GE(l.bolts[0].points[0].x, 50);
  EXPECT_LE(l.bolts[0].points[0].x, 250);
  l.tap();
  EXPECT_EQ(l.state, Lightning::State::striking);
  // Each update grows a bolt by five points; dt 0 still adds them.
  l.update(0.016, size);
  // Six points are the single starting point plus one growth of five, so the update that creates a
  // bolt does not yet lengthen it.
  EXPECT_EQ(l.bolts[0].points.size(), 6u);
}

TEST(LightningTest, StrikeFlashesFadesAndWaitsAgain) {
  Lightning l(4, 20, seeded(), 0);
  const ui::Size size{300, 200};
  l.tap();
  double t = 0;
  l.update(t += 1.0 / 60, size);
  // The limit of 100 turns a strike that never ends into a failed assertion instead of an endless
  // loop.
  int updates = 0;
  while (l.state == Lightning::State::striking && updates++ < 100) l.update(t += 1.0 / 60, size);
  ASSERT_EQ(l.state, Lightning::State::fading);
  EXPECT_EQ(l.flashOpacity, 0.6);
  EXPECT_EQ(l.bolts[0].width, 7.5);
  // The strike lasts until the forks too have reached the bottom, at y 200, not just the main
  // bolt.
  for (const auto& b : l.bolts) EXPECT_GE(b.points.back().y, 200);
  l.tap();
  EXPECT_EQ(l.state, Lightning::State::fading);
  l.update(t += 0.3, size);
  EXPECT_EQ(l.state, Lightning::State::fading);
  // The fade is unfinished after 0.3 s and over by 0.65 s. The final step may carry the opacity
  // below zero, so the check accepts negative values.
  l.update(t += 0.35, size);
  EXPECT_EQ(l.state, Lightning::State::waiting);
  EXPECT_TRUE(l.bolts.empty());
  EXPECT_LE(l.flashOpacity, 0);
}

TEST(LightningTest, ForksStopAtTheBoltLimit) {
  struct Case {
    int maxBolts, probability;
    std::size_t expected;
  };
  // Probabilities outside 0 to 100 act like the nearest end: −5 never forks and 150 forks like
  // 100. The bolt limit counts the main bolt, so a limit of 1 allows no fork even at 100.
  const Case cases[] = {{1, 100, 1}, {4, 0, 1}, {4, -5, 1}, {4, 100, 4}, {6, 150, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.maxBolts << " bolts, " << c.probability << "%");
    Lightning l(c.maxBolts, c.probability, seeded(), 0);
    l.tap();
    // The canvas is this tall so that no bolt reaches the bottom and ends the strike before the
    // forks are counted.
    l.update(0, {300, 100000});
    for (int i = 1; i <= 5; ++i) l.update(i * 0.001, {300, 100000});
    EXPECT_EQ(l.bolts.size(), c.expected);
    for (std::size_t i = 1; i < l.bolts.size(); ++i) {
      // Index 0 is the main bolt and is skipped. Forks stay within 45 degrees either side of −90.
      EXPECT_GE(l.bolts[i].angle, -3 * kPi / 4);
      EXPECT_LE(l.bolts[i].angle, -kPi / 4);
    }
  }
}

TEST(LightningTest, NarrowCanvasStartsTheBoltAtItsMiddle) {
  Lightning l(4, 20, seeded(), 0);
  l.tap();
  // With 50 kept free on both sides a width of 60 leaves no range to draw from, so the middle, 30,
  // is used.
  l.update(0.1, {60, 100});
  ASSERT_EQ(l.bolts.size(), 1u);
  EXPECT_EQ(l.bolts[0].points[0].x, 30);
}

TEST(StarFieldTest, StarsDriftLeftAndReenterAtTheRightEdge) {
  auto random = seeded();
  StarField field(*random, 0);
  ASSERT_EQ(field.stars.size(), 200u);
  for (const Star& s : field.stars) {
    EXPECT_GE(s.x, -50);
    EXPECT_LE(s.x, 500);
    EXPECT_LE(s.y, 600);
    if (s.flickerInterval > 0) {
      EXPECT_GT(s.size, 2);
      EXPECT_LT(s.y, 250);
    }
  }
  const Star before = field.stars[0];
  field.update(1.5);
  // Drift is 2 units a second, so 1.5 s gives 3. This holds as long as the seed puts the first
  // star at −47 or further right; otherwise it would re-enter at 500.
  EXPECT_NEAR(field.stars[0].x, before.x - 3, 1e-9);
  // A long pause moves every star past −50 straight to 500.
  field.update(1000);
  for (const Star& s : field.stars) EXPECT_EQ(s.x, 500);
}

TEST(MeteorShowerTest, MeteorsComeAtLeastFiveSecondsApartAndAreRemovedWhenStopped) {
  TestClock clock;
  MeteorShower shower(seeded(), clock.fn());
  const ui::Size size{390, 300};
  std::vector<double> creations;
  double date = clock.now;
  for (int frame = 0; frame < 60 * 40; ++frame) {
    clock.now += 1.0 / 60;
    date = clock.now;
    const std::size_t before = shower.meteors.size();
    const double lastCreation = shower.lastCreationDate;
    shower.update(date, size);
    // A changed creation date is the sign of a new meteor; the count alone could miss one that
    // replaces another in the same frame.
    if (shower.lastCreationDate != lastCreation) {
      creations.push_back(shower.lastCreationDate);
      EXPECT_GE(shower.meteors.size(), before);
    }
    EXPECT_LE(shower.meteors.size(), 1u);
    for (const Meteor& m : shower.meteors) {
      EXPECT_GE(m.speed, 0);
      // The length may pass 100 by one frame's growth, 300 / 60 = 5.
      EXPECT_LE(m.length, 100 + 300.0 / 60);
    }
  }
  ASSERT_GE(creations.size(), 3u);
  EXPECT_GE(creations[0] - 1000, 5);
  for (std::size_t i = 1; i < creations.size(); ++i) EXPECT_GE(creations[i] - creations[i - 1], 5);
}

TEST(MeteorShowerTest, ANewMeteorMovesInItsFirstUpdate) {
  TestClock clock;
  MeteorShower shower(seeded(3), clock.fn());
  clock.now += 11;
  shower.update(clock.now - 0.1, {400, 300});
  // The first update after creation covers 11 s: the meteor is made and
  // moved by that same update's step... of 10.9 s, which stops it at once.
  EXPECT_TRUE(shower.meteors.empty());
  // Creation waits on the clock, while movement follows the date passed to update. Moving the
  // clock by 11 s and the date by 0.01 s gives a new meteor that has taken one short step.
  clock.now += 11;
  const double last = shower.lastUpdate;
  shower.update(last + 0.01, {400, 300});
  ASSERT_EQ(shower.meteors.size(), 1u);
  const Meteor& m = shower.meteors.front();
  // Meteors enter at the left or right edge. The numbers fit a start speed of 1200: 1200 × 0.01 =
  // 12 travelled, then slowed by 900 × 0.01 to 1191, so the move uses the speed before slowing.
  EXPECT_NEAR(std::abs(m.x - (m.isMovingRight ? 0 : 400)), 12, 1e-9);
  EXPECT_NEAR(m.speed, 1191, 1e-9);
}

TEST(StormTest, ParticlesMoveAlongTheirDirectionAndWrap) {
  Storm storm(StormContents::rain, 1, 30, seeded(), 0);
  StormDrop& d = storm.drops[0];
  d.x = 0.5;
  d.y = 0.2;
  d.speed = 2;
  storm.update(0.1, {300, 200});
  // Positions are fractions of the canvas. An angle of 30 gives a direction of 120 degrees and the
  // step is 2 × 0.1 = 0.2, so x changes by 0.2 × cos 120° = −0.1. For y, 0.2 × sin 120° is scaled
  // by width over height, 1.5, giving 0.2598.
  EXPECT_NEAR(d.x, 0.5 - 0.1, 1e-9);
  EXPECT_NEAR(d.y, 0.2 + 0.2598, 1e-4);

  d.x = 0.5;
  d.y = 1.19;
  d.direction = kPi / 2;
  // The step is 0.02 s, so y grows by 2 × 0.02 × 1.5 = 0.06 to 1.25. That is past 1.2, and the
  // drop goes back by 1.4, the span from −0.2 to 1.2. Its x is checked by range alone.
  storm.update(0.1 + 0.06 * 200 / 600, {300, 200});
  EXPECT_NEAR(d.y, 1.25 - 1.4, 1e-9);
  EXPECT_GE(d.x, -0.2);
  EXPECT_LE(d.x, 1.2);

  d.x = -0.19;
  d.y = 0;
  d.direction = kPi;
  storm.update(storm.lastUpdate + 0.02 * 300 / 600, {300, 200});
  EXPECT_NEAR(d.x, -0.21 + 1.4, 1e-9);
}

TEST(StormTest, CountZeroAndEmptyCanvasesMoveNothing) {
  Storm empty(StormContents::snow, 0, 0, seeded(), 0);
  empty.update(1, {300, 200});
  EXPECT_TRUE(empty.drops.empty());
  // Time moves on even without drops.
  EXPECT_EQ(empty.lastUpdate, 1);

  Storm storm(StormContents::hail, 3, 0, seeded(), 0);
  const double x = storm.drops[0].x, y = storm.drops[0].y;
  storm.update(1, {0, 200});
  storm.update(2, {300, 0});
  EXPECT_EQ(storm.drops[0].x, x);
  EXPECT_EQ(storm.drops[0].y, y);
}

TEST(StormTest, ParticleFieldsFollowTheContents) {
  Storm snow(StormContents::snow, 50, 0, seeded(), 0);
  for (const auto& d : snow.drops) {
    EXPECT_GE(d.speed, 0.2);
    EXPECT_LE(d.speed, 0.6);
    EXPECT_LE(d.yScale, d.xScale);
    // A zero remainder means the direction is a whole number of degrees, here from 75 to 105.
    EXPECT_NEAR(std::remainder(d.direction * 180 / kPi - 90, 1.0), 0, 1e-9);
    EXPECT_LE(std::abs(d.direction * 180 / kPi - 90), 15 + 1e-9);
  }
  Storm rain(StormContents::rain, 50, 15, seeded(), 0);
  for (const auto& d : rain.drops) {
    EXPECT_EQ(d.xScale, d.yScale);
    EXPECT_EQ(d.rotation, 0);
    EXPECT_NEAR(d.direction, (90 + 15) * kPi / 180, 1e-12);
    EXPECT_LE(d.opacity, 0.3);
  }
}

TEST(ResidueTest, CreationBandsFollowTheIntensity) {
  struct Case {
    StormContents type;
    double intensity;
    std::optional<double> maxDelay;
  };
  const Case cases[] = {
      {StormContents::rain, 0, std::nullopt},   {StormContents::none, 50, std::nullopt},
      {StormContents::rain, 1, 0.25},           {StormContents::rain, 200, 0.25},
      {StormContents::rain, 200.5, 0.02},       {StormContents::rain, 0.5, 0.02},
      {StormContents::snow, 300, 0.1},          {StormContents::dust, 800, 0.05},
      {StormContents::hail, 801, 0.02},
  };
  TestClock clock;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intensity);
    Residue r(c.type, c.intensity, seeded(), clock.fn());
    ASSERT_EQ(r.creationDelay.has_value(), c.maxDelay.has_value());
    if (c.maxDelay) {
      // The second value of the pair is the longest wait between batches. The upper bounds belong
      // to their bands: 200 still gives 0.25 and 800 still gives 0.05, while 801 gives 0.02.
      EXPECT_EQ(r.creationDelay->second, *c.maxDelay);
    }
  }
  Residue idle(StormContents::none, 50, seeded(), clock.fn());
  idle.update(clock.now + 5, {300, 62});
  EXPECT_TRUE(idle.drops.empty());
  // Without a creation delay update leaves at once and does not even record the time, unlike a
  // Storm with no drops.
  EXPECT_EQ(idle.lastUpdate, clock.now);
}

TEST(ResidueTest, SnowSettlesAsStillFlakesThatVanishWithinTwoSeconds) {
  TestClock clock;
  Residue r(StormContents::snow, 50, seeded(), clock.fn());
  clock.now += 0.01;
  r.update(clock.now, {300, 62});
  ASSERT_EQ(r.drops.size(), 1u);
  // Copied, because the last update below erases the map entry and a reference to it would dangle.
  const ResidueDrop flake = r.drops.begin()->second;
  EXPECT_EQ(flake.y, 0.5);
  EXPECT_GE(flake.destructionTime - clock.now, 1);
  EXPECT_LE(flake.destructionTime - clock.now, 2);
  // Stop new batches to watch this one.
  r.nextCreationTime = 1e12;
  clock.now += 0.5;
  r.update(clock.now, {300, 62});
  EXPECT_EQ(r.drops.at(flake.id).x, flake.x);
  EXPECT_EQ(r.drops.at(flake.id).y, 0.5);
  // The flake is now 2.1 s old, past the longest lifetime of 2 s.
  clock.now += 1.6;
  r.update(clock.now, {300, 62});
  EXPECT_TRUE(r.drops.empty());
}

TEST(ResidueTest, SplashesRiseLandSlideAndFallOffTheLedge) {
  TestClock clock;
  Residue r(StormContents::rain, 50, seeded(11), clock.fn());
  clock.now += 0.01;
  r.update(clock.now, {300, 62});
  ASSERT_EQ(r.drops.size(), 3u);
  r.nextCreationTime = 1e12;
  const double x0 = r.drops.begin()->second.x;
  for (const auto& [id, d] : r.drops) {
    EXPECT_EQ(d.x, x0);  // one batch starts at one point
    EXPECT_LT(d.yMovement, 0);
    EXPECT_EQ(d.speed, 2);
  }
  bool rose = false, landed = false;
  // Eighty frames are about 1.33 s, enough for the splashes to be gone; the loop ends early once
  // they are.
  for (int frame = 0; frame < 80 && !r.drops.empty(); ++frame) {
    clock.now += 1.0 / 60;
    r.update(clock.now, {300, 62});
    for (const auto& [id, d] : r.drops) {
      if (d.y < 0.5) rose = true;
      if (d.y == 0.5 && d.yMovement == 0) landed = true;
      // y grows downwards and 0.5 is the ledge. A drop may be below it only beyond the ledge's
      // ends, at 0.075 and 0.925 of the width.
      if (d.y > 0.5) {
        EXPECT_FALSE(d.x > 0.075 && d.x < 0.925);
      }
    }
  }
  EXPECT_TRUE(rose);
  EXPECT_TRUE(landed);
  EXPECT_TRUE(r.drops.empty());  // all gone within 1.1 s
}

TEST(ResidueTest, ParticlesAreEqualByIdAlone) {
  auto random = seeded();
  ResidueDrop a(StormContents::rain, 0.3, 5, *random);
  ResidueDrop b = a;
  b.x = 0.9;
  b.y = 0.1;
  ResidueDrop c(StormContents::rain, 0.3, 5, *random);
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a == c);
}

}  // namespace
}  // namespace zorb::weather
