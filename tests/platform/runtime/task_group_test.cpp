#include "platform/runtime/task_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::runtime {
namespace {

using namespace std::chrono_literals;

// Sleeps, then gives its name; cancelled, gives "name cancelled".
Task<std::string> after(Clock::Duration delay, std::string name) {
  auto slept = co_await sleep(delay);
  co_return slept ? name : name + " cancelled";
}

struct TaskGroupTest : ::testing::Test {
  VirtualClock clock;
  MainLoop loop{clock};
  Clock::Duration elapsed() const { return clock.now().time_since_epoch(); }
};

TEST_F(TaskGroupTest, ResultsComeInOrderOfCompletion) {
  std::vector<std::string> got;
  auto body = [&]() -> Task<> {
    TaskGroup<std::string> group(loop);
    group.add(after(3s, "slow"));
    group.add(after(1s, "fast"));
    group.add(after(2s, "middle"));
    while (auto name = co_await group.next()) got.push_back(*name + "@" + std::to_string(elapsed() / 1s));
  };
  auto handle = spawn(loop, body());
  loop.advance(10s);
  EXPECT_TRUE(handle.isDone());
  EXPECT_EQ(got, (std::vector<std::string>{"fast@1", "middle@2", "slow@3"}));
}

TEST_F(TaskGroupTest, CancellingTheWaiterCancelsChildrenAndStillCollectsThem) {
  std::vector<std::string> got;
  auto body = [&]() -> Task<> {
    TaskGroup<std::string> group(loop);
    group.add(after(1s, "a"));
    group.add(after(5s, "b"));
    group.add(after(9s, "c"));
    while (auto name = co_await group.next()) got.push_back(*name);
    if (co_await isCancelled()) group.add(after(1s, "added late"));
    co_await group.waitForAll();
    got.push_back("done@" + std::to_string(elapsed() / 1s));
  };
  auto handle = spawn(loop, body());
  loop.advance(2s);
  handle.cancel();
  loop.runUntilIdle();
  EXPECT_TRUE(handle.isDone());
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b cancelled", "c cancelled", "done@2"}));
}

TEST_F(TaskGroupTest, WhenAllRunsSideBySideAndKeepsInputOrder) {
  auto body = [&]() -> Task<std::vector<std::string>> {
    std::vector<Task<std::string>> tasks;
    tasks.push_back(after(3s, "x"));
    tasks.push_back(after(1s, "y"));
    tasks.push_back(after(2s, "z"));
    co_return co_await whenAll(std::move(tasks));
  };
  auto handle = spawn(loop, body());
  loop.advance(3s);
  ASSERT_TRUE(handle.isDone());
  EXPECT_EQ(handle.result(), (std::vector<std::string>{"x", "y", "z"}));

  int ran = 0;
  auto count = [&]() -> Task<> {
    co_await sleep(1s);
    ++ran;
  };
  auto voids = [&]() -> Task<> {
    std::vector<Task<>> tasks;
    tasks.push_back(count());
    tasks.push_back(count());
    co_await whenAll(std::move(tasks));
  };
  auto voidHandle = spawn(loop, voids());
  loop.advance(1s);
  EXPECT_TRUE(voidHandle.isDone());
  EXPECT_EQ(ran, 2);
}

TEST_F(TaskGroupTest, WhenAnyTakesTheFirstAndCancelsTheRest) {
  static const struct {
    Clock::Duration work;
    const char* expected;
  } cases[] = {
      {2s, "work"},
      {20s, "timeout"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    std::vector<std::string> ended;
    auto tracked = [&](Clock::Duration d, std::string name) -> Task<std::string> {
      auto result = co_await after(d, name);
      ended.push_back(result);
      co_return result;
    };
    auto race = [&]() -> Task<std::string> {
      std::vector<Task<std::string>> tasks;
      tasks.push_back(tracked(c.work, "work"));
      tasks.push_back(tracked(10s, "timeout"));
      co_return co_await whenAny(std::move(tasks));
    };
    auto handle = spawn(loop, race());
    loop.advance(30s);
    ASSERT_TRUE(handle.isDone());
    EXPECT_EQ(handle.result(), c.expected);
    EXPECT_EQ(ended.size(), 2u);  // the loser was cancelled and waited for
    EXPECT_EQ(ended.back(), (std::string(c.expected) == "work" ? "timeout cancelled" : "work cancelled"));
  }
}

TEST(TaskGroupThreadTest, ChildrenOnThePoolReportBackToTheLoop) {
  MainLoop loop;
  ThreadPool pool(3, loop);
  std::atomic<int> onPool{0};
  int sum = 0;
  auto child = [&](int v) -> Task<int> {
    if (pool.isCurrent()) ++onPool;
    co_return v;
  };
  auto body = [&]() -> Task<> {
    TaskGroup<int> group(pool);
    for (int i = 1; i <= 20; ++i) group.add(child(i));
    while (auto v = co_await group.next()) {
      EXPECT_TRUE(loop.isCurrent());
      sum += *v;
    }
    loop.stop();
  };
  auto handle = spawn(loop, body());
  loop.run();
  EXPECT_EQ(sum, 210);
  EXPECT_EQ(onPool.load(), 20);
}

}  // namespace
}  // namespace zorb::runtime
