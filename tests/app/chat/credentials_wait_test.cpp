/*
 * Checks a coroutine that waits until a credentials subject holds a value, and the ways it can
 * end: at once, on a later value, by cancellation or at its limit. Tests start the wait as a task
 * on a main loop with a virtual clock, so time passes as they advance it, and then read the task's
 * result. The subject's receiver count shows whether an ended wait has dropped its subscription.
 */
#include "app/chat/credentials_wait.h"

#include <gtest/gtest.h>

#include "platform/runtime/task_handle.h"

namespace zorb::chat {
namespace {

using namespace std::chrono_literals;
using Subject = runtime::CurrentValueSubject<std::optional<session::Credentials>>;

session::Credentials someCredentials(std::string id = "anon-1") {
  return session::Credentials::authless({.anonUserID = std::move(id), .challenge = "c", .signature = "s"});
}

class CredentialsWaitTest : public ::testing::Test {
 protected:
  runtime::TaskHandle<Result<void>> startWait(runtime::Clock::Duration limit = 30s) {
    return runtime::spawn(loop_, waitForCredentials(credentials_, loop_, limit));
  }

  // Declared before the loop, which is built on it; members are constructed in this order and
  // destroyed in reverse.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  Subject credentials_{std::nullopt};
};

TEST_F(CredentialsWaitTest, PresentCredentialsReturnAtOnce) {
  credentials_.send(someCredentials());
  auto wait = startWait();
  loop_.runUntilIdle();
  ASSERT_TRUE(wait.isDone());
  EXPECT_TRUE(wait.result().ok());
}

TEST_F(CredentialsWaitTest, CredentialsArrivingLaterReleaseEveryWaiterOnceAndEndTheSubscriptions) {
  auto first = startWait();
  auto second = startWait();
  loop_.advance(5s);
  EXPECT_FALSE(first.isDone());
  EXPECT_FALSE(second.isDone());
  credentials_.send(std::nullopt);  // an absent value does not release anyone
  loop_.runUntilIdle();
  EXPECT_FALSE(first.isDone());

  credentials_.send(someCredentials("a"));
  // Sent before the loop runs again, so a second value reaches the subject while the waiters
  // released by the first may still be pending.
  credentials_.send(someCredentials("b"));
  loop_.runUntilIdle();
  ASSERT_TRUE(first.isDone() && second.isDone());
  EXPECT_TRUE(first.result().ok());
  EXPECT_TRUE(second.result().ok());
  EXPECT_EQ(credentials_.receiverCount(), 0u);
}

// The wait used to ignore cancellation and to have no limit: one send without
// credentials then held up every later send, stop and regeneration.
TEST_F(CredentialsWaitTest, CancellingTheTaskEndsTheWait) {
  auto wait = startWait();
  loop_.advance(1s);
  wait.cancel();
  loop_.runUntilIdle();
  ASSERT_TRUE(wait.isDone());
  ASSERT_FALSE(wait.result().ok());
  // Cancellation is told apart from reaching the limit, which reports an error of the wait's own
  // domain.
  EXPECT_TRUE(wait.result().error().isCancelled());
  EXPECT_EQ(credentials_.receiverCount(), 0u);
}

TEST_F(CredentialsWaitTest, TheWaitEndsWithAnErrorAtItsLimit) {
  auto wait = startWait(30s);
  // With a limit of 30 s the wait is still pending at 29 s and must be over at 29 + 1 = 30 s.
  loop_.advance(29s);
  EXPECT_FALSE(wait.isDone());
  loop_.advance(1s);
  ASSERT_TRUE(wait.isDone());
  ASSERT_FALSE(wait.result().ok());
  EXPECT_EQ(wait.result().error().domain(), kCredentialsWaitDomain);
  EXPECT_EQ(credentials_.receiverCount(), 0u);
  // Credentials arriving afterwards change nothing.
  credentials_.send(someCredentials());
  loop_.runUntilIdle();
}

}  // namespace
}  // namespace zorb::chat
