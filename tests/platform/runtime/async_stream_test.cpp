#include "platform/runtime/async_stream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/runtime/main_loop.h"
#include "platform/runtime/task_handle.h"
#include "platform/runtime/thread_pool.h"

namespace zorb::runtime {
namespace {

using namespace std::chrono_literals;

struct AsyncStreamTest : ::testing::Test {
  VirtualClock clock;
  MainLoop loop{clock};
  std::vector<int> received;
  std::optional<Error> failure;
  std::vector<StreamTermination> terminations;
  bool consumerDone = false;

  Task<> consume(AsyncStream<int>& stream) {
    while (auto value = co_await stream.next()) received.push_back(*value);
    failure = stream.error();
    consumerDone = true;
  }
  void watch(const AsyncStream<int>::Continuation& feed) {
    feed.onTermination([this](StreamTermination how) { terminations.push_back(how); });
  }
};

TEST_F(AsyncStreamTest, DeliversBufferedAndLaterValuesThenEnds) {
  auto [stream, feed] = AsyncStream<int>::make();
  watch(feed);
  EXPECT_EQ(feed.yield(1), YieldResult::enqueued);
  EXPECT_EQ(feed.yield(2), YieldResult::enqueued);
  auto consumer = spawn(loop, consume(stream));
  loop.runUntilIdle();
  EXPECT_EQ(received, (std::vector<int>{1, 2}));

  loop.asyncAfter(1s, [feed] { feed.yield(3); });
  loop.asyncAfter(2s, [feed] {
    feed.yield(4);
    feed.finish();
    feed.finish(Error("late"));  // ignored: the stream already ended
  });
  loop.advance(2s);
  EXPECT_EQ(received, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(consumerDone);
  EXPECT_FALSE(failure.has_value());
  EXPECT_EQ(terminations, std::vector<StreamTermination>{StreamTermination::finished});
  EXPECT_EQ(feed.yield(5), YieldResult::terminated);
}

TEST_F(AsyncStreamTest, FailureArrivesAfterTheValuesYieldedBeforeIt) {
  auto [stream, feed] = AsyncStream<int>::make();
  feed.yield(7);
  feed.finish(Error("rpc", "stream reset", 14));
  auto consumer = spawn(loop, consume(stream));
  loop.runUntilIdle();
  EXPECT_EQ(received, std::vector<int>{7});
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->describe(), "rpc(14): stream reset");
}

TEST_F(AsyncStreamTest, CancellingTheConsumerEndsQuietlyAndTellsTheProducer) {
  auto [stream, feed] = AsyncStream<int>::make();
  watch(feed);
  auto consumer = spawn(loop, consume(stream));
  feed.yield(1);
  loop.runUntilIdle();
  consumer.cancel();
  loop.runUntilIdle();
  EXPECT_TRUE(consumerDone);
  EXPECT_EQ(received, std::vector<int>{1});
  EXPECT_FALSE(failure.has_value());
  EXPECT_EQ(terminations, std::vector<StreamTermination>{StreamTermination::cancelled});
  EXPECT_TRUE(feed.isTerminated());
  EXPECT_EQ(feed.yield(2), YieldResult::terminated);
  feed.finish();  // a producer finishing afterwards changes nothing
  EXPECT_EQ(terminations.size(), 1u);
}

TEST_F(AsyncStreamTest, DroppingTheStreamTellsTheProducer) {
  std::optional<AsyncStream<int>::Continuation> feed;
  {
    auto [stream, continuation] = AsyncStream<int>::make();
    feed = continuation;
    watch(continuation);
    continuation.yield(1);
  }
  EXPECT_EQ(terminations, std::vector<StreamTermination>{StreamTermination::cancelled});
  EXPECT_EQ(feed->yield(2), YieldResult::terminated);

  // Set after the end, the callback runs at once.
  std::optional<StreamTermination> late;
  feed->onTermination([&](StreamTermination how) { late = how; });
  EXPECT_EQ(late, StreamTermination::cancelled);
}

TEST_F(AsyncStreamTest, StreamOwnedByADroppedTaskEndsWithIt) {
  auto [stream, feed] = AsyncStream<int>::make();
  watch(feed);
  auto owner = [&](AsyncStream<int> s) -> Task<> {
    while (auto value = co_await s.next()) received.push_back(*value);
    consumerDone = true;
  };
  {
    auto handle = spawn(loop, owner(std::move(stream)));
    loop.runUntilIdle();
  }  // dropping the handle cancels the task, which wakes and ends
  loop.runUntilIdle();
  EXPECT_TRUE(consumerDone);
  EXPECT_EQ(terminations, std::vector<StreamTermination>{StreamTermination::cancelled});
}

TEST_F(AsyncStreamTest, ProducerGoneWithoutFinishingFailsTheStream) {
  auto [stream, feed] = AsyncStream<int>::make();
  auto consumer = spawn(loop, consume(stream));
  {
    auto producer = std::move(feed);
    auto copy = producer;
    copy.yield(1);
  }  // the last copy goes away without finish()
  loop.runUntilIdle();
  EXPECT_TRUE(consumerDone);
  EXPECT_EQ(received, std::vector<int>{1});
  ASSERT_TRUE(failure.has_value());
  EXPECT_EQ(failure->domain(), "stream");
}

TEST_F(AsyncStreamTest, NewestPolicyKeepsOnlyTheLatestWaitingValues) {
  auto [stream, feed] = AsyncStream<int>::make(BufferPolicy::newest(2));
  EXPECT_EQ(feed.yield(1), YieldResult::enqueued);
  EXPECT_EQ(feed.yield(2), YieldResult::enqueued);
  EXPECT_EQ(feed.yield(3), YieldResult::dropped);
  EXPECT_EQ(feed.yield(4), YieldResult::dropped);
  feed.finish();
  auto consumer = spawn(loop, consume(stream));
  loop.runUntilIdle();
  EXPECT_EQ(received, (std::vector<int>{3, 4}));
}

TEST(AsyncStreamThreadTest, ProducerOnThePoolFeedsAConsumerOnTheLoop) {
  MainLoop loop;
  ThreadPool pool(2, loop);
  auto [stream, feed] = AsyncStream<int>::make();
  constexpr int kCount = 2000;
  std::vector<int> received;
  auto consumer = [&](AsyncStream<int>& s) -> Task<> {
    while (auto value = co_await s.next()) {
      EXPECT_TRUE(loop.isCurrent());
      received.push_back(*value);
    }
    loop.stop();
  };
  auto handle = spawn(loop, consumer(stream));
  pool.post([feed = feed] {
    for (int i = 0; i < kCount; ++i) feed.yield(i);
    feed.finish();
  });
  loop.run();
  ASSERT_EQ(received.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(received[i], i);
}

}  // namespace
}  // namespace zorb::runtime
