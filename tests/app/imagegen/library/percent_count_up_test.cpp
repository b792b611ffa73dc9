// The percentage count-up on virtual time: a tenth of the distance per
// tick, with a timer only for the ticks that show a new text, the jumps,
// and the timer ending with its owner.
#include "app/imagegen/library/percent_count_up.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace zorb::imagegen {
namespace {

TEST(PercentCountUpTest, CountsTowardTheTargetTickByTick) {
  ui::ManualTimeline clock;
  int changes = 0;
  PercentCountUp count(clock, [&](const std::string&) { ++changes; });
  count.start(50, false);
  EXPECT_EQ(count.text(), "0%") << "the label keeps its text until the first tick";
  std::vector<std::string> texts;
  for (int i = 0; i < 60; ++i) {
    clock.advance(0.1);
    texts.push_back(count.text());
    if (i == 55) {
      EXPECT_TRUE(count.isCounting()) << "still short of 50 at the 56th tick";
    }
  }
  EXPECT_EQ((std::vector<std::string>(texts.begin(), texts.begin() + 8)),
            (std::vector<std::string>{"5%", "10%", "14%", "17%", "20%", "23%", "26%", "28%"}));
  EXPECT_EQ(texts[42], "49%");
  EXPECT_EQ(texts[43], "50%") << "first reads 50 at the 44th tick";
  EXPECT_EQ(texts.back(), "50%");
  EXPECT_FALSE(count.isCounting()) << "settles at the 60th tick";
  EXPECT_EQ(count.currentAnimatedProgress(), 50);
  // The owner hears of each new text once; no timer fires for the ticks
  // that show nothing new, the last 16 among them.
  EXPECT_EQ(changes, static_cast<int>(std::set<std::string>(texts.begin(), texts.end()).size()));
  EXPECT_EQ(clock.timersRun(), static_cast<std::uint64_t>(changes));
  clock.advance(1);
  EXPECT_EQ(clock.timersRun(), static_cast<std::uint64_t>(changes));
}

// A new target met between the ticks that show nothing new counts on from
// the value those ticks reached, on a beat from then, as a count whose
// every tick fired would.
TEST(PercentCountUpTest, ANewTargetCountsOnFromTheTicksThatShowedNothing) {
  ui::ManualTimeline clock;
  PercentCountUp count(clock, [](const std::string&) {});
  count.start(50, false);
  for (int i = 0; i < 50; ++i) clock.advance(0.1);
  EXPECT_EQ(count.text(), "50%");
  EXPECT_NEAR(count.currentAnimatedProgress(), 50 - 50 * std::pow(0.9, 50), 1e-9);
  EXPECT_TRUE(count.isCounting());
  const double reached = count.currentAnimatedProgress();
  count.start(80, false);
  clock.advance(0.05);
  EXPECT_EQ(count.text(), "50%") << "the new beat begins with the new target";
  clock.advance(0.05);
  EXPECT_EQ(count.text(), "53%");
  EXPECT_NEAR(count.currentAnimatedProgress(), reached + (80 - reached) * 0.1, 1e-9);
}

TEST(PercentCountUpTest, JumpsWhenImmediateZeroOrLower) {
  ui::ManualTimeline clock;
  std::string text;
  PercentCountUp count(clock, [&](const std::string& t) { text = t; });
  count.start(60, true);
  EXPECT_EQ(text, "60%");
  count.start(20, false);
  EXPECT_EQ(text, "20%") << "lower than shown";
  count.start(30, false);
  clock.advance(0.1);
  EXPECT_EQ(text, "21%");
  count.start(0, false);
  EXPECT_EQ(text, "0%");
  EXPECT_FALSE(count.isCounting());
  count.stop("Redo");
  EXPECT_EQ(text, "Redo");
  EXPECT_EQ(count.targetProgress(), 0);
}

TEST(PercentCountUpTest, TimerEndsWithItsOwner) {
  ui::ManualTimeline clock;
  int changes = 0;
  {
    PercentCountUp count(clock, [&](const std::string&) { ++changes; });
    count.start(90, false);
    clock.advance(0.1);
  }
  clock.advance(5);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(clock.pendingCount(), 0u);
}

}  // namespace
}  // namespace zorb::imagegen
