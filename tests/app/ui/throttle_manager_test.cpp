/*
 * Runs ThrottleManager on a virtual clock, where time passes only when the loop is advanced, so
 * run times can be compared to the millisecond. Each new action replaces the waiting one and
 * restarts the 500 ms wait. The tests cover that wait, its early end by cancel, flush or
 * destruction, and rescheduling from inside an action.
 */
#include "app/ui/throttle_manager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

namespace zorb::appui {
namespace {

using namespace std::chrono_literals;

class ThrottleManagerTest : public ::testing::Test {
 protected:
  // Milliseconds since the start at which each labelled action ran.
  void record(int label) { runs.push_back({label, elapsedMs()}); }
  long elapsedMs() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
  }
  runtime::VirtualClock clock;
  // Declaration order matters: the loop needs the clock and the manager needs the loop, and
  // destruction runs the other way round.
  runtime::MainLoop loop{clock};
  runtime::Clock::TimePoint start = clock.now();
  ThrottleManager manager{loop, 500ms};
  std::vector<std::pair<int, long>> runs;
};

TEST_F(ThrottleManagerTest, BurstRunsOnlyTheLastActionAfterTheQuietPeriod) {
  manager.throttle([this] { record(1); });
  loop.advance(200ms);
  manager.throttle([this] { record(2); });
  loop.advance(200ms);
  manager.throttle([this] { record(3); });
  loop.advance(2s);
  // The wait restarts with the third call at 400 ms, so the run comes at 400 + 500 = 900.
  EXPECT_EQ(runs, (std::vector<std::pair<int, long>>{{3, 900}}));
}

TEST_F(ThrottleManagerTest, LoneActionRunsAfterTheInterval) {
  manager.throttle([this] { record(1); });
  loop.advance(499ms);
  EXPECT_TRUE(runs.empty());
  loop.advance(1ms);
  EXPECT_EQ(runs, (std::vector<std::pair<int, long>>{{1, 500}}));
  EXPECT_FALSE(manager.hasPending());
}

TEST_F(ThrottleManagerTest, CancelDuringTheWaitRunsNothingLater) {
  manager.throttle([this] { record(1); });
  loop.advance(100ms);
  manager.cancel();
  loop.advance(2s);
  EXPECT_TRUE(runs.empty());
}

TEST_F(ThrottleManagerTest, FlushRunsThePendingActionOnceAtOnce) {
  manager.throttle([this] { record(1); });
  loop.advance(100ms);
  manager.flush();
  // Runs what flush queued without moving the clock, hence the 100 ms; the later 2 s show that the
  // original timer does not run it again.
  loop.runUntilIdle();
  loop.advance(2s);
  EXPECT_EQ(runs, (std::vector<std::pair<int, long>>{{1, 100}}));
  manager.runPending();  // nothing pending: returns at once
  EXPECT_EQ(runs.size(), 1u);
}

TEST_F(ThrottleManagerTest, ActionMayScheduleTheNextOne) {
  manager.throttle([this] {
    record(1);
    // Scheduled at 500 ms from inside the running action, so it must survive that action's own
    // clean-up and run at 1000.
    manager.schedule([this] { record(2); });
  });
  loop.advance(2s);
  EXPECT_EQ(runs, (std::vector<std::pair<int, long>>{{1, 500}, {2, 1000}}));
}

TEST(ThrottleManagerLifetimeTest, DestroyedManagerRunsNothing) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop{clock};
  bool ran = false;
  {
    ThrottleManager manager(loop, 500ms);
    manager.throttle([&] { ran = true; });
    loop.advance(100ms);
    manager.throttle([&] { ran = true; });  // still queued when destroyed
  }
  loop.advance(2s);
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace zorb::appui
