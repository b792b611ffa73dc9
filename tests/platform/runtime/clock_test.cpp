#include "platform/runtime/clock.h"

#include <gtest/gtest.h>

namespace zorb::runtime {
namespace {

using namespace std::chrono_literals;

TEST(VirtualClockTest, MovesOnlyWhenAdvanced) {
  VirtualClock clock;
  const auto start = clock.now();
  const auto wallStart = clock.wallNow();
  EXPECT_EQ(clock.now(), start);

  clock.advance(1500ms);
  EXPECT_EQ(clock.now() - start, 1500ms);
  EXPECT_EQ(clock.wallNow() - wallStart, 1500ms);

  clock.advance(-1s);  // time never goes back
  clock.advanceTo(start);
  EXPECT_EQ(clock.now() - start, 1500ms);

  clock.advanceTo(start + 2s);
  EXPECT_EQ(clock.now() - start, 2s);
}

TEST(VirtualClockTest, WallClockCanJumpWithoutMovingMonotonicTime) {
  VirtualClock clock;
  const auto before = clock.now();
  clock.setWallNow(Clock::WallTime(std::chrono::seconds(1000)));
  EXPECT_EQ(clock.wallNow().time_since_epoch(), 1000s);
  EXPECT_EQ(clock.now(), before);
}

TEST(RealClockTest, IsMonotonic) {
  auto& clock = RealClock::shared();
  const auto a = clock.now();
  const auto b = clock.now();
  EXPECT_LE(a, b);
  EXPECT_GT(clock.wallNow().time_since_epoch(), 1700000000s);
}

}  // namespace
}  // namespace zorb::runtime
