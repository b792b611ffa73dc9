#include "platform/runtime/completion.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::runtime {
namespace {

using namespace std::chrono_literals;

struct CompletionTest : ::testing::Test {
  VirtualClock clock;
  MainLoop loop{clock};
  std::optional<Completion<std::string>> pending;  // the operation's side
  bool aborted = false;
  std::optional<std::optional<std::string>> outcome;

  Task<> waitForReply() {
    outcome = co_await awaitCompletion<std::string>([this](Completion<std::string> done) { pending = done; },
                                                    [this] { aborted = true; });
  }
};

TEST_F(CompletionTest, ResumesWithTheFirstValueOnly) {
  auto task = spawn(loop, waitForReply());
  loop.runUntilIdle();
  ASSERT_TRUE(pending.has_value());
  EXPECT_FALSE(outcome.has_value());
  (*pending)("first");
  (*pending)("second");
  EXPECT_FALSE(pending->isPending());
  loop.runUntilIdle();
  EXPECT_EQ(outcome, std::optional<std::string>("first"));
  EXPECT_FALSE(aborted);
}

TEST_F(CompletionTest, CancelGivesNulloptAndAbortsTheOperation) {
  auto task = spawn(loop, waitForReply());
  loop.runUntilIdle();
  task.cancel();
  (*pending)("too late");
  loop.runUntilIdle();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, std::nullopt);
  EXPECT_TRUE(aborted);
}

TEST_F(CompletionTest, AbandonedOperationGivesNullopt) {
  auto task = spawn(loop, waitForReply());
  loop.runUntilIdle();
  pending.reset();  // the operation dropped its completion without calling it
  loop.runUntilIdle();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, std::nullopt);
}

TEST_F(CompletionTest, AlreadyCancelledTaskDoesNotStartTheOperation) {
  auto task = spawn(loop, waitForReply());
  task.cancel();
  loop.runUntilIdle();
  EXPECT_FALSE(pending.has_value());
  ASSERT_TRUE(outcome.has_value());
  EXPECT_EQ(*outcome, std::nullopt);
}

TEST(CompletionThreadTest, CallbackOnAnotherThreadResumesOnTheLoop) {
  MainLoop loop;
  ThreadPool pool(2, loop);
  int total = 0;
  auto body = [&]() -> Task<> {
    for (int i = 0; i < 50; ++i) {
      auto v = co_await awaitCompletion<int>([&pool, i](Completion<int> done) {
        pool.post([done, i] { done(i); });
      });
      EXPECT_TRUE(loop.isCurrent());
      total += v.value_or(-1000);
    }
    // Completed inline, before the task has even suspended.
    auto inline_ = co_await awaitCompletion<int>([](Completion<int> done) { done(7); });
    total += *inline_;
    loop.stop();
  };
  auto task = spawn(loop, body());
  loop.run();
  EXPECT_EQ(total, 49 * 50 / 2 + 7);
}

}  // namespace
}  // namespace zorb::runtime
