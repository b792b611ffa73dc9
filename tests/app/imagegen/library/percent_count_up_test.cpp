// The percentage count-up on virtual time: a tenth of the distance per
// tick, the jumps, and the timer ending with its owner.
#include "app/imagegen/library/percent_count_up.h"

#include <gtest/gtest.h>

namespace zorb::imagegen {
namespace {

TEST(PercentCountUpTest, CountsTowardTheTargetTickByTick) {
  ui::ManualTimeline clock;
  std::vector<std::string> texts;
  PercentCountUp count(clock, [&](const std::string& t) { texts.push_back(t); });
  count.start(50, false);
  EXPECT_TRUE(texts.empty()) << "the label keeps its text until the first tick";
  for (int i = 0; i < 60; ++i) clock.advance(0.1);
  EXPECT_EQ((std::vector<std::string>(texts.begin(), texts.begin() + 8)),
            (std::vector<std::string>{"5%", "10%", "14%", "17%", "20%", "23%", "26%", "28%"}));
  EXPECT_EQ(texts[42], "49%");
  EXPECT_EQ(texts[43], "50%") << "first reads 50 at the 44th tick";
  EXPECT_EQ(texts.size(), 60u);
  EXPECT_FALSE(count.isCounting()) << "the timer stops at the 60th tick";
  EXPECT_EQ(count.currentAnimatedProgress(), 50);
  clock.advance(1);
  EXPECT_EQ(texts.size(), 60u);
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
