#include "platform/runtime/async_mutex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"

namespace zorb::runtime {
namespace {

using namespace std::chrono_literals;

struct AsyncMutexTest : ::testing::Test {
  VirtualClock clock;
  MainLoop loop{clock};
  AsyncMutex mutex;
  std::vector<std::string> trace;

  // Holds the mutex across a wait of `hold`, writing when it enters and leaves.
  Task<> critical(std::string name, Clock::Duration hold) {
    auto held = co_await mutex.lock();
    if (!held) {
      trace.push_back(name + " cancelled");
      co_return;
    }
    trace.push_back(name + " in");
    (void)co_await sleep(hold);
    trace.push_back(name + " out");
  }

  // Holds the mutex, lets go of it and at once cancels the task it went to.
  Task<> releaseThenCancel(TaskHandle<void>* next) {
    auto held = co_await mutex.lock();
    (void)co_await sleep(10ms);
    held->unlock();
    next->cancel();
  }
};

TEST_F(AsyncMutexTest, TasksTakeTurnsInTheOrderTheyAsked) {
  auto a = spawn(loop, critical("a", 10ms));
  auto b = spawn(loop, critical("b", 10ms));
  auto c = spawn(loop, critical("c", 10ms));
  loop.advance(100ms);
  EXPECT_EQ(trace, (std::vector<std::string>{"a in", "a out", "b in", "b out", "c in", "c out"}));
  EXPECT_TRUE(mutex.tryLock().has_value());
}

TEST_F(AsyncMutexTest, ACancelledWaiterGivesUpItsTurn) {
  auto a = spawn(loop, critical("a", 10ms));
  auto b = spawn(loop, critical("b", 10ms));
  auto c = spawn(loop, critical("c", 10ms));
  loop.runUntilIdle();
  b.cancel();
  loop.advance(100ms);
  EXPECT_EQ(trace, (std::vector<std::string>{"a in", "b cancelled", "a out", "c in", "c out"}));
}

TEST_F(AsyncMutexTest, AWaiterCancelledAfterItsTurnCameStillLetsTheNextOneIn) {
  TaskHandle<void> b;
  auto a = spawn(loop, releaseThenCancel(&b));
  b = spawn(loop, critical("b", 10ms));
  auto c = spawn(loop, critical("c", 10ms));
  loop.advance(100ms);
  ASSERT_FALSE(trace.empty());
  EXPECT_EQ(trace.back(), "c out");
  EXPECT_TRUE(mutex.tryLock().has_value());
}

// A waiter on an executor that goes away is destroyed with its task; the
// mutex must not be handed to it (nobody would ever let go again).
TEST_F(AsyncMutexTest, AWaiterDestroyedWithItsTaskIsSkipped) {
  struct Case {
    const char* name;
    Clock::Duration destroyAfter;  // time before the waiter's loop goes away
  };
  // 5ms: destroyed while still queued; 10ms: destroyed after the holder let
  // go but before its loop ran the turn handed to it.
  for (const Case& c : {Case{"queued", 5ms}, Case{"turn handed over", 10ms}}) {
    SCOPED_TRACE(c.name);
    trace.clear();
    auto other = std::make_unique<MainLoop>(clock);
    auto a = spawn(loop, critical("a", 10ms));
    loop.runUntilIdle();
    auto b = spawn(*other, critical("b", 10ms));
    other->runUntilIdle();
    auto d = spawn(loop, critical("c", 10ms));
    loop.advance(c.destroyAfter);
    other.reset();
    loop.advance(100ms);
    EXPECT_EQ(trace, (std::vector<std::string>{"a in", "a out", "c in", "c out"}));
    EXPECT_TRUE(mutex.tryLock().has_value());
  }
}

TEST_F(AsyncMutexTest, ALockMayOutliveItsMutex) {
  auto owned = std::make_unique<AsyncMutex>();
  auto lock = owned->tryLock();
  ASSERT_TRUE(lock.has_value());
  EXPECT_FALSE(owned->tryLock().has_value());
  owned.reset();
  lock->unlock();
  lock->unlock();
}

}  // namespace
}  // namespace zorb::runtime
