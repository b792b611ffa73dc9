// The connection-start limiter on the virtual clock: the window's edges, a
// maximum below 1, refusals that run nothing, and reset.
#include "app/voice/realtime/retry_rate_limiter.h"

#include <gtest/gtest.h>

#include "platform/runtime/main_loop.h"

namespace zorb::voice {
namespace {

using namespace std::chrono_literals;

class RetryRateLimiterTest : public ::testing::Test {
 protected:
  // Asks through `attempt`, as the websocket client does; the answer.
  bool attempt(RetryRateLimiter& limiter) {
    auto handle = limiter.attempt(RetryRateLimiter::operation([this] { ++ran; }));
    loop.runUntilIdle();
    EXPECT_TRUE(handle.isDone());
    return handle.isDone() && handle.result();
  }

  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  int ran = 0;
};

TEST_F(RetryRateLimiterTest, SixStartsFillTheWindowUntilTheOldestIsAMinuteOld) {
  RetryRateLimiter limiter(loop, 60s, 6);
  for (int t = 0; t <= 5; ++t) {
    EXPECT_TRUE(attempt(limiter)) << t;
    loop.advance(1s);
  }
  EXPECT_EQ(ran, 6);
  loop.advance(53s);  // t = 59
  EXPECT_FALSE(attempt(limiter));
  EXPECT_EQ(ran, 6);
  EXPECT_EQ(limiter.starts().size(), 6u);
  loop.advance(1s);  // t = 60: the start at 0 has expired
  EXPECT_TRUE(attempt(limiter));
  EXPECT_EQ(ran, 7);
  EXPECT_EQ(limiter.starts().size(), 6u);
}

TEST_F(RetryRateLimiterTest, AMaximumBelowOneCountsAsOne) {
  for (int maximum : {0, -3}) {
    RetryRateLimiter limiter(loop, 60s, maximum);
    EXPECT_EQ(limiter.maxRetries(), 1);
    EXPECT_TRUE(attempt(limiter));
    EXPECT_FALSE(attempt(limiter));
    loop.advance(60s);
  }
}

TEST_F(RetryRateLimiterTest, ResetForgetsEveryStart) {
  RetryRateLimiter limiter(loop, 60s, 6);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(attempt(limiter));
  EXPECT_FALSE(attempt(limiter));
  limiter.reset();
  EXPECT_TRUE(attempt(limiter));
}

TEST_F(RetryRateLimiterTest, AnAdmittedOperationRunsAfterTryStartReturns) {
  RetryRateLimiter limiter(loop, 60s, 1);
  EXPECT_TRUE(limiter.tryStart(RetryRateLimiter::operation([this] { ++ran; })));
  EXPECT_EQ(ran, 0);
  loop.runUntilIdle();
  EXPECT_EQ(ran, 1);
  EXPECT_FALSE(limiter.tryStart(RetryRateLimiter::operation([this] { ++ran; })));
  loop.runUntilIdle();
  EXPECT_EQ(ran, 1);
}

}  // namespace
}  // namespace zorb::voice
