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

// Frames fall on whole multiples of the frame time since the epoch,
// rounded up to the nanosecond, far from the epoch as near it.
TEST(NextFrameTimeTest, IsTheFirstFrameAfterTheTimeGiven) {
  struct Case {
    std::int64_t afterNs;
    double fps;
    std::int64_t frameNs;
  };
  constexpr std::int64_t kYears = 20LL * 365 * 24 * 3600 * 1'000'000'000;
  const Case cases[] = {
      {0, 60, 16'666'667},
      {16'666'666, 60, 16'666'667},
      {16'666'667, 60, 33'333'334},  // strictly after
      {999'999'999, 60, 1'000'000'000},
      {1'000'000'000, 60, 1'016'666'667},
      {1, 30, 33'333'334},
      {33'333'334, 29.97, 66'666'667},  // a rate rounds to whole frames a second
      {kYears + 5, 60, kYears + 16'666'667},
      {-40, 60, 16'666'667},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nextFrameTime(Clock::TimePoint(Clock::Duration(c.afterNs)), c.fps).time_since_epoch().count(), c.frameNs)
        << c.afterNs << " ns at " << c.fps;
  }
}

// Every frame at 30 a second is a frame at 60: links at either rate wake
// together.
TEST(NextFrameTimeTest, FramesAtHalfTheRateAreEveryOtherFrame) {
  Clock::TimePoint at60{};
  Clock::TimePoint at30{};
  for (int i = 0; i < 200; ++i) {
    at30 = nextFrameTime(at30, 30);
    at60 = nextFrameTime(nextFrameTime(at60, 60), 60);
    ASSERT_EQ(at30, at60) << "frame " << i;
  }
}

}  // namespace
}  // namespace zorb::runtime
