/*
 * Runs coroutine tasks on a main loop and on thread pools and checks when they start, wake, get
 * cancelled and are freed. Many tests spawn a task, step the loop with runUntilIdle or advance on
 * a virtual clock, and compare a log or flags that the body wrote through references. The teardown
 * tests destroy the loop or pool while tasks still wait, and tell a freed frame from a resumed one
 * by a guard object and an empty log. Where real threads take part, futures, a stop call or a
 * bounded polling loop take the place of stepping.
 */
#include "platform/runtime/task.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/completion.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::runtime {
namespace {

using namespace std::chrono_literals;

// loop is built from clock, so clock has to stay declared first: members are initialised in that
// order and destroyed in reverse.
struct TaskTest : ::testing::Test {
  VirtualClock clock;
  MainLoop loop{clock};
  std::vector<std::string> log;

  // The virtual clock starts at its epoch, so the time since then is just the sum of the advances
  // made.
  Clock::Duration elapsed() const { return clock.now().time_since_epoch(); }
};

Task<int> add(int a, int b) { co_return a + b; }

// name is taken by value, so it lives in the coroutine's frame across the await. add gives 3,
// which turns "n" into "n3".
Task<std::unique_ptr<std::string>> greeting(std::string name) {
  auto sum = co_await add(1, 2);
  co_return std::make_unique<std::string>(name + std::to_string(sum));
}

TEST_F(TaskTest, SpawnedTaskIsLazyRunsOnTheLoopAndCompletesOnce) {
  bool onLoop = false;
  // The captures live in the closure, not in the coroutine's frame, so body must stay alive until
  // the task has ended. The same holds for the other capturing lambdas here.
  auto body = [&]() -> Task<std::unique_ptr<std::string>> {
    onLoop = loop.isCurrent();
    auto inner = co_await greeting("n");
    co_return std::make_unique<std::string>(*inner + "!");
  };
  auto handle = spawn(loop, body());
  EXPECT_FALSE(handle.isDone());  // starts on the loop's next turn
  loop.runUntilIdle();
  ASSERT_TRUE(handle.isDone());
  EXPECT_TRUE(onLoop);
  EXPECT_EQ(*handle.result(), "n3!");
}

TEST_F(TaskTest, UnstartedTaskIsDestroyedUnrun) {
  bool ran = false;
  auto body = [&]() -> Task<> {
    ran = true;
    co_return;
  };
  { auto task = body(); }
  // Turning the loop shows that destroying the task unspawned left no job behind that could still
  // run it.
  loop.runUntilIdle();
  EXPECT_FALSE(ran);
}

TEST_F(TaskTest, SleepWaitsOnTheLoopClock) {
  std::vector<Clock::Duration> wokeAt;
  auto body = [&]() -> Task<> {
    // Each sleep counts from the wake before it: 100 ms, then 100 + 0, then 100 + 250 = 350 ms.
    for (auto d : {100ms, 0ms, 250ms}) {
      auto slept = co_await sleep(d);
      EXPECT_TRUE(slept.ok());
      wokeAt.push_back(elapsed());
    }
  };
  auto handle = spawn(loop, body());
  loop.advance(99ms);
  EXPECT_TRUE(wokeAt.empty());
  // This one call passes the three due times and ends at 1099 ms, yet the times recorded are the
  // due ones: the clock reads each job's own time while the job runs.
  loop.advance(1s);
  EXPECT_EQ(wokeAt, (std::vector<Clock::Duration>{100ms, 100ms, 350ms}));
  EXPECT_TRUE(handle.isDone());
}

// A task that logs what it does, sleeps long, and cleans up when cancelled.
Task<Result<int>> worker(std::vector<std::string>& log, std::string name) {
  // log is held by reference and must outlive the task. name is a copy in the frame, as the body
  // usually runs after the call that made it has returned.
  log.push_back(name + " start");
  auto slept = co_await sleep(10s);
  // Cancelling ends the sleep with an error instead of ending the body, so the task can clean up
  // and hand the error on as its own result.
  if (!slept) {
    log.push_back(name + " cleanup");
    co_return slept.error();
  }
  log.push_back(name + " done");
  co_return 7;
}

TEST_F(TaskTest, CancelWakesTheWaitAtOnceAndLetsTheTaskCleanUp) {
  auto handle = spawn(loop, worker(log, "w"));
  loop.advance(1s);
  // The task has slept since 0 s and is due at 10 s, so this falls mid-sleep. runUntilIdle then
  // resumes it without moving the clock, which still reads 1 s below.
  handle.cancel();
  loop.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"w start", "w cleanup"}));
  ASSERT_TRUE(handle.isDone());
  EXPECT_TRUE(handle.result().error().isCancelled());
  EXPECT_EQ(elapsed(), 1s);
  // The sleep's delayed job went with the cancellation.
  EXPECT_EQ(loop.pendingCount(), 0u);
  EXPECT_EQ(loop.nextDueTime(), std::nullopt);
  // Goes to 11 s, past the first due time of 10 s, where a job left behind would add a line to the
  // log.
  loop.advance(10s);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(TaskTest, CancelBeforeStartIsSeenAtTheFirstWait) {
  bool sawFlag = false;
  auto body = [&]() -> Task<> {
    log.push_back("ran to the first wait");
    sawFlag = co_await isCancelled();
    auto slept = co_await sleep(1s);
    log.push_back(slept.ok() ? "slept" : "cancelled");
  };
  auto handle = spawn(loop, body());
  // Cancelling a task that has not begun marks it but does not skip its body: the code before the
  // first wait still runs, and the sleep then returns at once with the clock at 0 s.
  handle.cancel();
  loop.runUntilIdle();
  EXPECT_TRUE(sawFlag);
  EXPECT_EQ(log, (std::vector<std::string>{"ran to the first wait", "cancelled"}));
  EXPECT_EQ(elapsed(), 0s);
}

TEST_F(TaskTest, CancellationReachesAwaitedChildren) {
  auto parent = [&]() -> Task<Result<int>> {
    // The handle belongs to the parent, but the sleep to be cut short is in the child. The child
    // finishes its cleanup and returns its error first; the parent then goes on from here.
    auto first = co_await worker(log, "child");
    log.push_back(first.ok() ? "parent continues" : "parent sees " + first.error().domain());
    co_return first;
  };
  auto handle = spawn(loop, parent());
  loop.advance(2s);
  handle.cancel();
  loop.runUntilIdle();
  EXPECT_EQ(log, (std::vector<std::string>{"child start", "child cleanup", "parent sees cancelled"}));
}

TEST_F(TaskTest, DroppingTheHandleCancelsButDetachingDoesNot) {
  { auto owned = spawn(loop, worker(log, "owned")); }
  auto kept = spawn(loop, worker(log, "detached"));
  kept.detach();
  spawnDetached(loop, worker(log, "free"));
  // 20 s covers both remaining 10 s sleeps. They fall due at the same instant and wake in the
  // order they began, so "detached done" comes before "free done".
  loop.advance(20s);
  // The owned task was cancelled before it started: its first wait returns at once.
  EXPECT_EQ(log, (std::vector<std::string>{"owned start", "owned cleanup", "detached start", "free start",
                                           "detached done", "free done"}));
}

TEST_F(TaskTest, ReassigningAHandleCancelsTheOldTask) {
  TaskHandle<Result<int>> slot = spawn(loop, worker(log, "old"));
  // Lets the old task reach its sleep, so that the assignment cancels a waiting task and not an
  // unstarted one.
  loop.runUntilIdle();
  // The right side is evaluated first: the new task is queued before the assignment cancels the
  // old one, which is why "new start" is logged before "old cleanup".
  slot = spawn(loop, worker(log, "new"));
  loop.advance(20s);
  EXPECT_EQ(log, (std::vector<std::string>{"old start", "new start", "old cleanup", "new done"}));
}

TEST_F(TaskTest, AnotherTaskAwaitsAHandlesValue) {
  auto producer = spawn(loop, worker(log, "p"));
  auto consumer = [&]() -> Task<int> {
    // Awaiting the handle's value suspends the consumer until the producer ends at 10 s. What
    // arrives is worker's Result, so value.value() is 7 and the consumer returns 14.
    auto value = co_await producer.value();
    co_return value.value() * 2;
  };
  auto handle = spawn(loop, consumer());
  loop.advance(10s);
  ASSERT_TRUE(handle.isDone());
  EXPECT_EQ(handle.result(), 14);
}

// Sets its flag when destroyed, to show that a task's frame was freed.
struct FreedFlag {
  explicit FreedFlag(bool& flag) : flag(flag) {}
  ~FreedFlag() { flag = true; }
  bool& flag;
};

Task<> waitLong(bool& freed, std::vector<std::string>& log) {
  // A local of the coroutine is destroyed both when the body ends and when a suspended frame is
  // freed. The flag alone cannot tell these apart; the log line after the wait does.
  FreedFlag guard(freed);
  auto slept = co_await sleep(1h);
  log.push_back(slept.ok() ? "woke" : "cancelled");
}

Task<> parentOf(bool& freedParent, bool& freedChild, std::vector<std::string>& log) {
  FreedFlag guard(freedParent);
  // The child task is a temporary kept in this frame while it is awaited, so freeing the parent
  // has to free the child as well.
  co_await waitLong(freedChild, log);
  log.push_back("parent after child");
}

Task<> holdToken(std::shared_ptr<int> token) {
  co_await sleep(1s);
  (void)token;
}

TEST(TaskTeardownTest, TasksStillWaitingAreFreedWithTheirLoop) {
  std::vector<std::string> log;
  bool sleepingParent = false, sleepingChild = false, cancelledPending = false;
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> neverStarted = token;
  {
    VirtualClock clock;
    MainLoop loop(clock);
    spawnDetached(loop, parentOf(sleepingParent, sleepingChild, log));
    auto cancelled = spawn(loop, waitLong(cancelledPending, log));
    loop.runUntilIdle();
    cancelled.cancel();  // its wake-up is queued but never runs
    // The loop is not turned again, so this body never begins. The token was moved into the frame,
    // its sole owner, so the weak pointer expires only if an unstarted frame is freed too.
    spawnDetached(loop, holdToken(std::move(token)));
  }
  EXPECT_TRUE(sleepingParent);
  EXPECT_TRUE(sleepingChild);
  EXPECT_TRUE(cancelledPending);
  EXPECT_TRUE(neverStarted.expired());
  EXPECT_TRUE(log.empty());  // freed, not resumed
}

Task<> waitForReply(bool& freed, std::optional<Completion<int>>& pending, std::vector<std::string>& log) {
  FreedFlag guard(freed);
  // The completion is stored outside the frame, so it can still be called after the task and its
  // loop are gone.
  auto reply = co_await awaitCompletion<int>([&pending](Completion<int> done) { pending = done; });
  log.push_back(reply ? "reply" : "no reply");
}

TEST(TaskTeardownTest, TasksWaitingOnOutsideWorkGoWithTheirLoopAndLateWakeUpsAreDropped) {
  std::vector<std::string> log;
  bool ownedFreed = false, detachedFreed = false;
  std::optional<Completion<int>> ownedReply, detachedReply;
  VirtualClock clock;
  auto loop = std::make_unique<MainLoop>(clock);  // on the heap: a late use of it is caught
  TaskHandle<> owned = spawn(*loop, waitForReply(ownedFreed, ownedReply, log));
  spawnDetached(*loop, waitForReply(detachedFreed, detachedReply, log));
  loop->runUntilIdle();
  // Both tasks must have reached their wait, or the optionals dereferenced on the thread below
  // would be empty.
  ASSERT_TRUE(ownedReply && detachedReply);
  loop.reset();
  EXPECT_TRUE(ownedFreed);
  EXPECT_TRUE(detachedFreed);
  // Replies and a cancellation from another thread, with nothing left to wake.
  std::thread([&] {
    (*ownedReply)(1);
    (*detachedReply)(2);
    owned.cancel();
  }).join();
  EXPECT_TRUE(log.empty());
  // A task freed before its end does not count as done, and its handle may still be asked and
  // cancelled.
  EXPECT_FALSE(owned.isDone());
}

TEST(TaskTeardownTest, ATaskAwayOnAnotherExecutorGoesWithItsHomeOnlyOnceItsWorkThereIsDone) {
  MainLoop loop;  // the pools' clock; never run
  auto home = std::make_unique<ThreadPool>(1, loop);
  ThreadPool worker(1, loop);
  std::promise<void> started, release, freed;
  std::vector<std::string> log;
  struct SignalOnFree {
    std::promise<void>& freed;
    ~SignalOnFree() { freed.set_value(); }
  };
  auto body = [&]() -> Task<> {
    // Declared before written and so destroyed after it: freed is signalled once the string is
    // gone.
    SignalOnFree guard{freed};
    std::string written;  // in the frame, written by the work on the other pool
    co_await runOn(worker, [&] {
      started.set_value();
      release.get_future().wait();
      written = "work done";
    });
    log.push_back(written);
  };
  auto handle = spawn(*home, body());
  auto freedFuture = freed.get_future();
  ASSERT_EQ(started.get_future().wait_for(5s), std::future_status::ready);
  // Must return although the work on the other pool is still held, since release is set only
  // afterwards. The frame has to survive this, because the work will write to a string inside it.
  home.reset();
  EXPECT_EQ(freedFuture.wait_for(0s), std::future_status::timeout);  // its work still uses the frame
  release.set_value();
  EXPECT_EQ(freedFuture.wait_for(5s), std::future_status::ready);  // freed on the way home
  EXPECT_TRUE(log.empty());
}

TEST(TaskThreadTest, RunOnHopsToThePoolAndBackToTheLoop) {
  MainLoop loop;
  ThreadPool pool(2, loop);
  std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id workThread;
  bool backOnLoop = false;
  auto body = [&]() -> Task<int> {
    int value = co_await runOn(pool, [&] {
      workThread = std::this_thread::get_id();
      return 20;
    });
    // A callable that returns nothing can be awaited too, and this second hop must also end on the
    // loop.
    co_await runOn(pool, [] {});
    backOnLoop = loop.isCurrent();
    // Stopping does not cut the current job short: the body runs on to co_return, so the handle is
    // done when run returns.
    loop.stop();
    co_return value + 1;
  };
  auto handle = spawn(loop, body());
  loop.run();
  ASSERT_TRUE(handle.isDone());
  EXPECT_EQ(handle.result(), 21);
  EXPECT_TRUE(backOnLoop);
  EXPECT_NE(workThread, mainThread);
}

TEST(TaskThreadTest, TaskSpawnedOnThePoolSleepsOnTheLoopClock) {
  VirtualClock clock;
  MainLoop loop(clock);
  ThreadPool pool(1, loop);
  std::atomic<bool> resumedOnPool{false};
  auto body = [&]() -> Task<> {
    co_await sleep(5s);
    resumedOnPool = pool.isCurrent();
    loop.async([&] { loop.stop(); });
  };
  auto handle = spawn(pool, body());
  // Let the pool start the task, then drive the virtual clock until it ends.
  for (int i = 0; i < 1000 && !handle.isDone(); ++i) {
    // The pool's thread may start the task at any moment, so its 5 s count from an unknown virtual
    // time. Small steps with a short real pause catch it wherever it began, and the 1000 rounds
    // bound a failing run.
    loop.advance(1s);
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_TRUE(handle.isDone());
  EXPECT_TRUE(resumedOnPool.load());
}

// Sleeps cancelled on the loop and from another thread leave nothing for
// the loop to wake for: it turns for the job cancelling them, for the
// tasks' return from their sleeps, and for the job that stops it.
TEST(TaskThreadTest, ALoopDoesNotWakeForCancelledSleeps) {
  MainLoop loop;
  auto sleeper = []() -> Task<bool> {
    auto slept = co_await sleep(60ms);
    co_return slept.ok();
  };
  auto onLoop = spawn(loop, sleeper());
  auto fromThread = spawn(loop, sleeper());
  int turns = 0;
  loop.setTurnObserver([&] { ++turns; });
  // Runs after both tasks went to sleep, in the run's first turn.
  loop.async([&] {
    onLoop.cancel();
    // Joined inside the job, so that both cancellations are made before this turn ends.
    std::thread([&] { fromThread.cancel(); }).join();
    // Set well past the 60 ms of the sleeps, so a wake-up left from them would come first and
    // count as a fourth turn.
    loop.asyncAfter(150ms, [&] { loop.stop(); });
  });
  loop.run();
  // turns is destroyed before loop, so the observer that refers to it is taken out first.
  loop.setTurnObserver(nullptr);
  ASSERT_TRUE(onLoop.isDone());
  ASSERT_TRUE(fromThread.isDone());
  EXPECT_FALSE(onLoop.result());
  EXPECT_FALSE(fromThread.result());
  EXPECT_EQ(turns, 3) << "the loop woke for the cancelled sleeps";
}

}  // namespace
}  // namespace zorb::runtime
