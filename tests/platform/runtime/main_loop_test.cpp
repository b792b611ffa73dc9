#include "platform/runtime/main_loop.h"

#include <gtest/gtest.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <algorithm>
#include <atomic>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <thread>
#include <vector>

#include "platform/runtime/check.h"
#include "tests/platform/runtime/skipping_clock.h"

namespace zorb::runtime {
namespace {

using namespace std::chrono_literals;

struct MainLoopTest : ::testing::Test {
  VirtualClock clock;
  MainLoop loop{clock};
  std::vector<std::string> log;

  auto record(std::string what) {
    return [this, what] { log.push_back(what); };
  }
  Clock::Duration elapsed() const { return clock.now().time_since_epoch(); }
};

TEST_F(MainLoopTest, RunsJobsByDueTimeThenPostingOrder) {
  loop.asyncAfter(20ms, record("late"));
  loop.async(record("a"));
  loop.asyncAfter(10ms, record("t1"));
  loop.asyncAfter(0ms, record("b"));
  loop.asyncAfter(10ms, record("t2"));
  loop.async(record("c"));

  loop.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(elapsed(), 0ms);

  loop.advance(15ms);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c", "t1", "t2"}));
  EXPECT_EQ(elapsed(), 15ms);

  loop.advance(5ms);
  EXPECT_EQ(log.back(), "late");
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(MainLoopTest, JobsSeeTheirOwnDueTimeAndMayPostMore) {
  std::vector<Clock::Duration> seen;
  loop.asyncAfter(10ms, [&] {
    seen.push_back(elapsed());
    loop.asyncAfter(5ms, [&] { seen.push_back(elapsed()); });
    loop.asyncAfter(50ms, [&] { seen.push_back(elapsed()); });
    loop.async([&] { seen.push_back(elapsed()); });
  });
  loop.advance(30ms);
  EXPECT_EQ(seen, (std::vector<Clock::Duration>{10ms, 10ms, 15ms}));
  EXPECT_EQ(elapsed(), 30ms);
  loop.advance(30ms);
  EXPECT_EQ(seen.back(), 60ms);
}

TEST_F(MainLoopTest, RepeatingTimerTicksUntilCancelled) {
  int ticks = 0;
  Cancellable timer = loop.scheduleTimer(100ms, true, [&] { ++ticks; });
  loop.advance(99ms);
  EXPECT_EQ(ticks, 0);
  loop.advance(1ms);
  EXPECT_EQ(ticks, 1);
  loop.advance(250ms);
  EXPECT_EQ(ticks, 3);
  timer.cancel();
  loop.advance(1s);
  EXPECT_EQ(ticks, 3);
}

TEST_F(MainLoopTest, TimerStopsWhenHandleIsDroppedOrFromItsOwnTick) {
  int dropped = 0;
  {
    Cancellable timer = loop.scheduleTimer(10ms, true, [&] { ++dropped; });
  }
  int once = 0;
  Cancellable oneShot = loop.scheduleTimer(10ms, false, [&] { ++once; });
  int selfStopping = 0;
  Cancellable self;
  self = loop.scheduleTimer(10ms, true, [&] {
    if (++selfStopping == 2) self.cancel();
  });
  loop.advance(100ms);
  EXPECT_EQ(dropped, 0);
  EXPECT_EQ(once, 1);
  EXPECT_EQ(selfStopping, 2);
  EXPECT_TRUE(oneShot.isActive());  // the handle stays; cancelling now is harmless
}

TEST_F(MainLoopTest, LateRepeatingTimerSkipsMissedTicks) {
  std::vector<Clock::Duration> at;
  Cancellable timer = loop.scheduleTimer(10ms, true, [&] { at.push_back(elapsed()); });
  // A job holding the loop past several ticks: the clock jumps inside it.
  loop.asyncAfter(5ms, [&] { clock.advance(32ms); });
  loop.advance(60ms);
  EXPECT_EQ(at, (std::vector<Clock::Duration>{37ms, 40ms, 50ms, 60ms}));
}

// Frame timers started at odd times tick on the display's frames, each
// 30-a-second tick on an instant of the 60-a-second one; a late loop skips
// the frames it missed.
TEST_F(MainLoopTest, FrameTimersTickTogetherOnTheDisplaysFrames) {
  std::vector<Clock::Duration> at30;
  std::vector<Clock::Duration> at60;
  loop.advance(3ms);
  Cancellable fast = loop.scheduleFrames(60, [&] { at60.push_back(elapsed()); });
  loop.advance(18ms);
  Cancellable slow = loop.scheduleFrames(30, [&] { at30.push_back(elapsed()); });
  loop.asyncAfter(80ms, [&] { clock.advance(50ms); });  // holds the loop from 101 to 151 ms
  loop.advance(200ms);
  const auto frame = [](std::int64_t k, std::int64_t fps) {
    return Clock::Duration((k * 1'000'000'000 + fps - 1) / fps);
  };
  // Frame 4 (133 ms) runs late, once; then the next frame after it.
  EXPECT_EQ(at30, (std::vector<Clock::Duration>{frame(1, 30), frame(2, 30), frame(3, 30), 151ms, frame(5, 30),
                                                 frame(6, 30)}));
  ASSERT_FALSE(at60.empty());
  EXPECT_EQ(at60.front(), frame(1, 60));
  for (const auto& t : at30) EXPECT_NE(std::find(at60.begin(), at60.end(), t), at60.end()) << t.count();
  slow.cancel();
  fast.cancel();
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(MainLoopTest, NextDueTimeIsTheEarliestWaitingJobAndCancelledTimersLeaveNone) {
  EXPECT_EQ(loop.nextDueTime(), std::nullopt);
  const Clock::TimePoint start = clock.now();
  loop.asyncAfter(30ms, [] {});
  Cancellable timer = loop.scheduleTimer(10ms, false, [] {});
  EXPECT_EQ(loop.nextDueTime(), start + 10ms);
  // Cancelled, its tick goes off the queue at once.
  timer.cancel();
  EXPECT_EQ(loop.nextDueTime(), start + 30ms);
  EXPECT_EQ(loop.pendingCount(), 1u);
  // A repeating timer has its next tick waiting until cancelled, also from
  // its own tick.
  Cancellable repeating = loop.scheduleTimer(5ms, true, [] {});
  loop.advance(12ms);
  EXPECT_EQ(loop.nextDueTime(), start + 15ms);
  repeating.cancel();
  EXPECT_EQ(loop.nextDueTime(), start + 30ms);
  Cancellable self;
  self = loop.scheduleTimer(5ms, true, [&] { self.cancel(); });
  loop.advance(5ms);
  EXPECT_EQ(loop.nextDueTime(), start + 30ms);
  loop.advance(15ms);
  EXPECT_EQ(loop.nextDueTime(), std::nullopt);
}

TEST_F(MainLoopTest, WithdrawnJobsAreDroppedAtOnceAndTheOthersKeepTheirOrder) {
  auto held = std::make_shared<int>(0);
  std::weak_ptr<int> watch = held;
  loop.asyncAfter(10ms, record("a"));
  DelayedJob b = loop.postAfterWithdrawable(10ms, [this, held = std::move(held)] { log.push_back("b"); });
  DelayedJob c = loop.postAfterWithdrawable(10ms, record("c"));
  loop.asyncAfter(10ms, record("d"));
  b.withdraw();
  EXPECT_TRUE(watch.expired()) << "the withdrawn job is still held";
  b.withdraw();
  EXPECT_EQ(loop.pendingCount(), 3u);
  loop.advance(10ms);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "c", "d"}));
  c.withdraw();  // it ran: nothing to take back

  // A handle that outlives its loop withdraws nothing.
  DelayedJob late;
  {
    VirtualClock otherClock;
    MainLoop gone(otherClock);
    late = gone.postAfterWithdrawable(1s, [] {});
  }
  late.withdraw();
}

// Random delays, some jobs posting more: the run order must match a model
// sorted by (due time, posting order), and each job must see its due time.
TEST_F(MainLoopTest, RandomScheduleMatchesTheOrderModel) {
  std::mt19937 random(1234);
  using Entry = std::tuple<Clock::Duration, int>;  // due, posting number
  std::vector<Entry> posted;
  std::vector<Entry> ran;
  int nextNumber = 0;
  std::function<void(int)> postSome = [&](int depth) {
    for (int i = 0; i < 4; ++i) {
      const auto delay = std::chrono::milliseconds(random() % 4 * 5);  // equal due times are common
      const Entry entry{elapsed() + delay, nextNumber++};
      posted.push_back(entry);
      loop.asyncAfter(delay, [&, entry, depth] {
        EXPECT_EQ(elapsed(), std::get<0>(entry));
        ran.push_back(entry);
        if (depth < 3 && random() % 2 == 0) postSome(depth + 1);
      });
    }
  };
  postSome(0);
  loop.advance(1s);
  std::vector<Entry> model = posted;
  std::sort(model.begin(), model.end());
  EXPECT_EQ(ran, model);
  EXPECT_GT(ran.size(), 10u);
}

TEST_F(MainLoopTest, KnowsItsThread) {
  EXPECT_TRUE(loop.isCurrent());
  bool elsewhere = true;
  std::thread([&] { elsewhere = loop.isCurrent(); }).join();
  EXPECT_FALSE(elsewhere);
}

TEST_F(MainLoopTest, CheckCatchesOffLoopCalls) {
  loop.assertCurrent();
  if constexpr (!kDCheckIsOn) GTEST_SKIP() << "checks are off in this build";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([&] { loop.assertCurrent(); }).join(),
               "main_loop\\.cpp:[0-9]+: check failed: isCurrent\\(\\): called off the main loop's thread");
}

TEST_F(MainLoopTest, PostsFromOneThreadKeepTheirOrder) {
  std::vector<int> order;
  std::thread producer([&] {
    for (int i = 0; i < 200; ++i) loop.async([&order, i] { order.push_back(i); });
  });
  producer.join();
  loop.runUntilIdle();
  ASSERT_EQ(order.size(), 200u);
  for (int i = 0; i < 200; ++i) EXPECT_EQ(order[i], i);
}

TEST_F(MainLoopTest, PollsIoHandlers) {
  bool ran = false;
  boost::asio::post(loop.ioContext(), [&] { ran = true; });
  loop.runUntilIdle();
  EXPECT_TRUE(ran);
}

TEST(MainLoopRealTimeTest, RunServesJobsFromOtherThreadsUntilStopped) {
  MainLoop loop;
  std::vector<int> order;
  std::thread poster([&] {
    loop.async([&] { order.push_back(1); });
    loop.async([&] { order.push_back(2); });
    loop.asyncAfter(2ms, [&] {
      order.push_back(3);
      loop.stop();
    });
  });
  loop.run();
  poster.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(loop.isCurrent());

  // A second run picks up what was left and the timers still work.
  int ticks = 0;
  Cancellable timer = loop.scheduleTimer(1ms, true, [&] {
    if (++ticks == 3) loop.stop();
  });
  loop.run();
  EXPECT_EQ(ticks, 3);
}

// The loop sleeps through the due time of timers cancelled before it, on
// the loop or from another thread: it turns only for the job cancelling
// them and for the one that stops it.
TEST(MainLoopRealTimeTest, ALoopDoesNotWakeForCancelledTimers) {
  MainLoop loop;
  int ticks = 0;
  Cancellable onLoop = loop.scheduleTimer(60ms, true, [&] { ++ticks; });
  Cancellable fromThread = loop.scheduleTimer(60ms, false, [&] { ++ticks; });
  int turns = 0;
  loop.setTurnObserver([&] { ++turns; });
  loop.async([&] {
    onLoop.cancel();
    std::thread([&] { fromThread.cancel(); }).join();
    loop.asyncAfter(150ms, [&] { loop.stop(); });
  });
  loop.run();
  loop.setTurnObserver(nullptr);
  EXPECT_EQ(ticks, 0);
  EXPECT_EQ(turns, 2) << "the loop woke for the cancelled ticks";
}

// The quiet observer runs at the end of the turn that leaves no job due
// now, once jobs ran: a job posted by a job of the same turn runs first,
// and a job due later does not keep the loop from being quiet.
TEST(MainLoopRealTimeTest, GoesQuietOnceJobsRanAndNoneIsDueNow) {
  MainLoop loop;
  std::vector<std::string> log;
  int quiet = 0;
  loop.setQuietObserver(0ms, [&] {
    log.push_back("quiet");
    if (++quiet == 2) {
      loop.stop();
      return;
    }
    loop.async([&] { log.push_back("c"); });
  });
  loop.asyncAfter(1h, [&] { log.push_back("later"); });
  loop.async([&] {
    log.push_back("a");
    loop.async([&] { log.push_back("b"); });
  });
  loop.run();
  loop.setQuietObserver(0ms, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "quiet", "c", "quiet"}));
}

// Within its interval of the loop's clock the observer is not called
// again, however many turns run jobs; past it, the next quiet turn calls it.
TEST(MainLoopRealTimeTest, GoesQuietAtMostOnceAnIntervalOfItsClock) {
  testing::SkippingClock clock;
  MainLoop loop(clock);
  std::vector<std::string> log;
  int quiet = 0;
  loop.setQuietObserver(1h, [&] {
    log.push_back("quiet");
    if (++quiet == 2) {
      loop.stop();
      return;
    }
    loop.async([&] {
      log.push_back("b");
      loop.async([&] {
        log.push_back("c");
        clock.skip(1h);
        loop.async([&] { log.push_back("d"); });
      });
    });
  });
  loop.async([&] { log.push_back("a"); });
  loop.run();
  loop.setQuietObserver(0ms, nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "quiet", "b", "c", "d", "quiet"}));
}

// A loop that runs a job every few milliseconds (an animation's frames) is
// not quiet between them; once they stop, it is.
TEST(MainLoopRealTimeTest, TheGapsBetweenFramesAreNoPause) {
  MainLoop loop;
  int frames = 0;
  int framesAtQuiet = -1;
  loop.setQuietObserver(200ms, [&] {
    framesAtQuiet = frames;
    loop.stop();
  });
  std::function<void()> frame = [&] {
    if (++frames < 10) loop.asyncAfter(5ms, frame);
  };
  loop.async(frame);
  loop.run();
  loop.setQuietObserver(0ms, nullptr);
  EXPECT_EQ(framesAtQuiet, 10) << "the loop went quiet between two frames";
}

// A run bounded by runFor returns once its time is up, with no job of its
// own: none is pending meanwhile, the bound turns the loop for nothing, and a
// turn that ran jobs goes quiet in it, where a stopping job due within the
// interval would keep every such turn from being quiet.
TEST(MainLoopRealTimeTest, ARunForItsTimeHoldsNoJobOfItsOwn) {
  MainLoop loop;
  std::optional<std::size_t> pendingInRun;
  int turns = 0;
  int quiet = 0;
  loop.setTurnObserver([&] { ++turns; });
  loop.setQuietObserver(1h, [&] { ++quiet; });
  loop.async([&] { pendingInRun = loop.pendingCount(); });
  const auto began = std::chrono::steady_clock::now();
  loop.runFor(30ms);
  EXPECT_GE(std::chrono::steady_clock::now() - began, 30ms);
  EXPECT_EQ(pendingInRun, std::optional<std::size_t>(0));
  EXPECT_EQ(turns, 1) << "the bound turned the loop";
  EXPECT_EQ(quiet, 1);

  // A later slice serves what was posted meanwhile, and stop() still ends
  // a slice early.
  bool ran = false;
  loop.async([&] {
    ran = true;
    loop.stop();
  });
  const auto again = std::chrono::steady_clock::now();
  loop.runFor(1h);
  loop.setTurnObserver(nullptr);
  loop.setQuietObserver(0ms, nullptr);
  EXPECT_TRUE(ran);
  EXPECT_LT(std::chrono::steady_clock::now() - again, 10s);
}

// A clock an hour ahead of the steady clock, moving with real time.
class AheadClock final : public Clock {
 public:
  TimePoint now() const override { return RealClock::shared().now() + 1h; }
  WallTime wallNow() const override { return RealClock::shared().wallNow() + 1h; }
};

// Skipped ahead, the loop's clock makes a delayed job due at once: the
// loop's next run serves it without waiting for real time to reach it.
TEST(MainLoopRealTimeTest, RunsADelayedJobAtOnceWhenItsClockSkipsPastIt) {
  testing::SkippingClock clock;
  MainLoop loop(clock);
  bool ran = false;
  loop.asyncAfter(1h, [&] { ran = true; });
  clock.skip(1h);
  auto stop = loop.scheduleTimer(50ms, false, [&] { loop.stop(); });
  loop.run();
  EXPECT_TRUE(ran);
  EXPECT_EQ(loop.nextDueTime(), std::nullopt);
}

TEST(MainLoopRealTimeTest, WaitsForItsJobsByItsOwnClock) {
  AheadClock clock;
  MainLoop loop(clock);
  std::atomic<bool> ran{false};
  loop.asyncAfter(20ms, [&] {
    ran = true;
    loop.stop();
  });
  // Stops the run from outside, should the job wait for the steady clock
  // to reach the loop's time.
  std::thread guard([&] {
    for (int i = 0; i < 500 && !ran; ++i) std::this_thread::sleep_for(10ms);
    loop.stop();
  });
  loop.run();
  guard.join();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace zorb::runtime
