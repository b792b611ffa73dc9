#include "platform/runtime/publisher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/combine_latest.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/merge.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/publisher_values.h"
#include "platform/runtime/task_handle.h"

namespace zorb::runtime {
namespace {

using namespace std::chrono_literals;

TEST(SubjectTest, PassthroughDeliversToCurrentReceiversOnly) {
  PassthroughSubject<int> subject;
  subject.send(1);  // nobody listens yet
  std::vector<int> a, b;
  Cancellable subA = subject.sink([&](int v) { a.push_back(v); });
  subject.send(2);
  {
    Cancellable subB = subject.sink([&](int v) { b.push_back(v); });
    subject.send(3);
  }
  subject.send(4);
  subA.cancel();
  subject.send(5);
  EXPECT_EQ(a, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(b, (std::vector<int>{3}));
  EXPECT_EQ(subject.receiverCount(), 0u);
}

TEST(SubjectTest, CurrentValueGivesItsValueOnSubscribeThenUpdates) {
  CurrentValueSubject<std::string> subject("idle");
  std::vector<std::string> seen;
  CancellableSet subscriptions;
  subject.sink([&](const std::string& v) { seen.push_back(v); }).store(subscriptions);
  subject.send("busy");
  EXPECT_EQ(subject.value(), "busy");
  EXPECT_EQ(seen, (std::vector<std::string>{"idle", "busy"}));
  subscriptions.clear();
  subject.send("done");
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(subject.value(), "done");
}

template <class P>
concept CanSend = requires(const P& p) { p.send(1); };

TEST(SubjectTest, ReadSideFollowsTheSubjectAndCannotSend) {
  static_assert(CanSend<CurrentValueSubject<int>> && !CanSend<CurrentValuePublisher<int>>);
  CurrentValueSubject<int> subject(1);
  const CurrentValuePublisher<int> readable = subject;  // a copy reads the same value
  std::vector<int> seen;
  auto sub = readable.sink([&](const int& v) { seen.push_back(v); });
  subject.send(2);
  EXPECT_EQ(readable.value(), 2);
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(readable.receiverCount(), 1u);
}

TEST(SubjectTest, ReceiversMayUnsubscribeAndSendFromADelivery) {
  PassthroughSubject<int> subject;
  std::vector<std::string> log;
  Cancellable first;
  first = subject.sink([&](int v) {
    log.push_back("first " + std::to_string(v));
    first.cancel();           // stop after one value
    if (v == 1) subject.send(10);  // re-entrant send
  });
  Cancellable second = subject.sink([&](int v) { log.push_back("second " + std::to_string(v)); });
  subject.send(1);
  subject.send(2);
  EXPECT_EQ(log, (std::vector<std::string>{"first 1", "second 10", "second 1", "second 2"}));
}

TEST(SubjectTest, SubscriptionOutlivingTheSubjectIsHarmless) {
  Cancellable subscription;
  {
    PassthroughSubject<int> subject;
    subscription = subject.sink([](int) {});
  }
  subscription.cancel();
  EXPECT_FALSE(subscription.isActive());
}

TEST(SubjectTest, DeliveryKeepsSubscriptionOrderAcrossRemovals) {
  PassthroughSubject<int> subject;
  std::vector<int> order;
  std::vector<Cancellable> subs;
  for (int i = 0; i < 5; ++i) subs.push_back(subject.sink([&order, i](int) { order.push_back(i); }));
  subs[1].cancel();
  subs[3].cancel();
  subs[1].cancel();  // a second cancel finds nothing to remove
  subs.push_back(subject.sink([&order](int) { order.push_back(5); }));
  subject.send(0);
  EXPECT_EQ(order, (std::vector<int>{0, 2, 4, 5}));
  EXPECT_EQ(subject.receiverCount(), 4u);
}

// A receiver's captures are destroyed outside the list's lock, so their
// destructors may unsubscribe others from the same subject.
TEST(SubjectTest, AReceiverMayUnsubscribeOthersFromItsDestructor) {
  PassthroughSubject<int> subject;
  Cancellable other = subject.sink([](int) {});
  struct CancelOnDestroy {
    Cancellable* target = nullptr;
    ~CancelOnDestroy() {
      if (target) target->cancel();
    }
  };
  auto guard = std::make_shared<CancelOnDestroy>();
  guard->target = &other;
  Cancellable self = subject.sink([guard](int) {});
  guard.reset();
  EXPECT_EQ(subject.receiverCount(), 2u);
  self.cancel();
  EXPECT_EQ(subject.receiverCount(), 0u);
}

TEST(SubjectTest, CurrentValueIsFreedWithTheLastHandle) {
  auto value = std::make_shared<int>(7);
  std::weak_ptr<int> weak = value;
  Publisher<std::shared_ptr<int>> publisher = [&] {
    CurrentValueSubject<std::shared_ptr<int>> subject(std::move(value));
    return Publisher<std::shared_ptr<int>>(subject);
  }();
  EXPECT_FALSE(weak.expired());  // the publisher still reads the subject's value
  std::shared_ptr<int> seen;
  publisher.sink([&](const std::shared_ptr<int>& v) { seen = v; }).cancel();
  ASSERT_TRUE(seen);
  EXPECT_EQ(*seen, 7);
  seen.reset();
  publisher = Publisher<std::shared_ptr<int>>([](auto) { return Cancellable(); });
  EXPECT_TRUE(weak.expired());
}

// Operators that need no clock: each case sends the same input through one chain.
TEST(PublisherTest, SynchronousOperators) {
  using Make = std::function<Publisher<int>(const Publisher<int>&)>;
  static const struct {
    const char* name;
    Make make;
    std::vector<int> expected;
  } cases[] = {
      {"map", [](const Publisher<int>& p) { return p.map([](int v) { return v * 10; }); },
       {10, 10, 20, 30, 30, 30, 20}},
      {"filter", [](const Publisher<int>& p) { return p.filter([](int v) { return v != 3; }); }, {1, 1, 2, 2}},
      {"removeDuplicates", [](const Publisher<int>& p) { return p.removeDuplicates(); }, {1, 2, 3, 2}},
      {"removeDuplicates by key",
       [](const Publisher<int>& p) { return p.removeDuplicates([](int a, int b) { return a % 2 == b % 2; }); },
       {1, 2, 3, 2}},
      {"dropFirst", [](const Publisher<int>& p) { return p.dropFirst(2); }, {2, 3, 3, 3, 2}},
      {"first", [](const Publisher<int>& p) { return p.filter([](int v) { return v > 1; }).first(); }, {2}},
      {"chain",
       [](const Publisher<int>& p) {
         return p.removeDuplicates().dropFirst().map([](int v) { return v + 100; });
       },
       {102, 103, 102}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PassthroughSubject<int> subject;
    std::vector<int> out;
    Cancellable sub = c.make(subject).sink([&](int v) { out.push_back(v); });
    for (int v : {1, 1, 2, 3, 3, 3, 2}) subject.send(v);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(PublisherTest, MapChangesTheType) {
  CurrentValueSubject<int> count(2);
  std::vector<std::string> out;
  Cancellable sub = count.map([](int v) { return std::string(v, '*'); }).sink([&](const std::string& s) {
    out.push_back(s);
  });
  count.send(3);
  EXPECT_EQ(out, (std::vector<std::string>{"**", "***"}));
}

TEST(PublisherTest, EachSubscriptionHasItsOwnOperatorState) {
  PassthroughSubject<int> subject;
  Publisher<int> distinct = subject.removeDuplicates();
  std::vector<int> a, b;
  Cancellable subA = distinct.sink([&](int v) { a.push_back(v); });
  subject.send(1);
  Cancellable subB = distinct.sink([&](int v) { b.push_back(v); });
  subject.send(1);
  subject.send(2);
  EXPECT_EQ(a, (std::vector<int>{1, 2}));
  EXPECT_EQ(b, (std::vector<int>{1, 2}));
}

struct TimedPublisherTest : ::testing::Test {
  VirtualClock clock;
  MainLoop loop{clock};
  PassthroughSubject<int> subject;
  std::vector<std::pair<int, int>> out;  // (value, ms since start)

  std::function<void(int)> record() {
    return [this](int v) {
      EXPECT_TRUE(loop.isCurrent());
      out.push_back({v, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             clock.now().time_since_epoch())
                                             .count())});
    };
  }
  // Sends each value at its time (ms since start), then runs to `endMs`.
  void play(std::vector<std::pair<int, int>> sends, int endMs) {
    for (auto [value, atMs] : sends) loop.asyncAfter(std::chrono::milliseconds(atMs), [this, v = value] { subject.send(v); });
    loop.advance(std::chrono::milliseconds(endMs));
  }
};

TEST_F(TimedPublisherTest, ThrottleLatestSendsLeadingThenNewestPerInterval) {
  Cancellable sub = subject.throttle(100ms, loop).sink(record());
  play({{1, 0}, {2, 30}, {3, 50}, {4, 120}, {5, 150}, {6, 400}, {7, 420}}, 1000);
  EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{1, 0}, {3, 100}, {5, 200}, {6, 400}, {7, 500}}));
}

TEST_F(TimedPublisherTest, ThrottleFirstKeepsTheFirstValueOfEachInterval) {
  Cancellable sub = subject.throttle(100ms, loop, /*latest=*/false).sink(record());
  play({{1, 0}, {2, 30}, {3, 50}, {4, 120}, {5, 150}}, 1000);
  EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{1, 0}, {2, 100}, {4, 200}}));
}

TEST_F(TimedPublisherTest, DebounceWaitsForQuiet) {
  Cancellable sub = subject.debounce(300ms, loop).sink(record());
  play({{1, 0}, {2, 100}, {3, 350}, {4, 700}, {5, 999}}, 2000);
  EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{3, 650}, {5, 1299}}));
}

TEST_F(TimedPublisherTest, DebounceKeepsOneJobWaitingWhateverTheValuesBefore) {
  Cancellable sub = subject.debounce(300ms, loop).sink(record());
  for (int v = 1; v <= 5; ++v) subject.send(v);
  // The values before the last leave nothing to run: a resting loop wakes
  // once, for the newest.
  EXPECT_EQ(loop.pendingCount(), 1u);
  loop.advance(1s);
  EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{5, 300}}));
  subject.send(6);
  sub.cancel();
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(TimedPublisherTest, DelayShiftsEveryValue) {
  Cancellable sub = subject.delay(50ms, loop).sink(record());
  play({{1, 0}, {2, 10}, {3, 100}}, 1000);
  EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{1, 50}, {2, 60}, {3, 150}}));
}

TEST_F(TimedPublisherTest, ReceiveOnHopsToTheLoopInOrder) {
  Cancellable sub = subject.receiveOn(loop).sink(record());
  std::thread sender([&] {
    for (int v : {1, 2, 3}) subject.send(v);
  });
  sender.join();
  EXPECT_TRUE(out.empty());
  loop.runUntilIdle();
  EXPECT_EQ(out, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(TimedPublisherTest, CancelledSubscriptionGetsNothingAlreadyScheduled) {
  for (auto make : std::vector<std::function<Publisher<int>()>>{
           [&] { return subject.throttle(100ms, loop); },
           [&] { return subject.debounce(100ms, loop); },
           [&] { return subject.receiveOn(loop); },
           [&] { return subject.delay(100ms, loop); },
       }) {
    Cancellable sub = make().sink(record());
    subject.send(1);
    sub.cancel();
    loop.advance(1s);
  }
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(loop.pendingCount(), 0u);
}

TEST_F(TimedPublisherTest, ValuesFeedATaskUntilItIsCancelled) {
  CurrentValueSubject<int> state(1);
  std::vector<int> seen;
  auto watch = [&]() -> Task<> {
    auto stream = values<int>(state);
    while (auto v = co_await stream.next()) seen.push_back(*v);
  };
  auto handle = spawn(loop, watch());
  loop.runUntilIdle();
  state.send(2);
  state.send(3);
  loop.runUntilIdle();
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(state.receiverCount(), 1u);
  handle.cancel();
  loop.runUntilIdle();
  EXPECT_TRUE(handle.isDone());
  EXPECT_EQ(state.receiverCount(), 0u);  // ending the stream unsubscribed
}

TEST(CombineLatestTest, WaitsForEveryInputThenSendsOnEachChange) {
  PassthroughSubject<int> a;
  CurrentValueSubject<std::string> b("x");
  PassthroughSubject<bool> c;
  std::vector<std::string> out;
  Cancellable sub = combineLatest(a, b, c).sink([&](const std::tuple<int, std::string, bool>& t) {
    out.push_back(std::to_string(std::get<0>(t)) + std::get<1>(t) + (std::get<2>(t) ? "T" : "F"));
  });
  a.send(1);
  c.send(true);
  b.send("y");
  a.send(2);
  sub.cancel();
  a.send(3);
  EXPECT_EQ(out, (std::vector<std::string>{"1xT", "1yT", "2yT"}));

  std::vector<std::pair<int, int>> pairs;
  Cancellable two = combineLatest(Publisher<int>(a), a.map([](int v) { return -v; })).sink([&](const auto& t) {
    pairs.push_back({std::get<0>(t), std::get<1>(t)});
  });
  a.send(5);
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{5, -5}}));
}

TEST(CombineLatestTest, ArrayFormKeepsInputOrder) {
  PassthroughSubject<int> a, b;
  CurrentValueSubject<int> c(30);
  std::vector<std::vector<int>> out;
  Cancellable sub = combineLatest(std::vector<Publisher<int>>{a, b, c}).sink([&](const std::vector<int>& v) {
    out.push_back(v);
  });
  b.send(20);
  a.send(10);
  c.send(31);
  EXPECT_EQ(out, (std::vector<std::vector<int>>{{10, 20, 30}, {10, 20, 31}}));

  bool sentForNoInputs = false;
  Cancellable none = combineLatest(std::vector<Publisher<int>>{}).sink([&](const std::vector<int>&) {
    sentForNoInputs = true;
  });
  EXPECT_FALSE(sentForNoInputs);
}

TEST(MergeTest, InterleavesInputsInSendingOrder) {
  PassthroughSubject<int> a, b;
  CurrentValueSubject<int> c(0);
  std::vector<int> out;
  Cancellable sub = merge(Publisher<int>(a), b, c).sink([&](int v) { out.push_back(v); });
  a.send(1);
  b.send(2);
  a.send(3);
  c.send(4);
  sub.cancel();
  b.send(5);
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(PublisherThreadTest, ConcurrentSendersAndSubscribersAreSafe) {
  PassthroughSubject<int> subject;
  std::atomic<int> total{0};
  std::atomic<bool> stop{false};
  std::thread churn([&] {
    while (!stop) {
      Cancellable sub = subject.sink([&](int v) { total += v; });
    }
  });
  Cancellable steady = subject.sink([&](int) {});
  std::vector<std::thread> senders;
  for (int t = 0; t < 3; ++t) {
    senders.emplace_back([&] {
      for (int i = 0; i < 2000; ++i) subject.send(1);
    });
  }
  for (auto& s : senders) s.join();
  stop = true;
  churn.join();
  EXPECT_EQ(subject.receiverCount(), 1u);
}

}  // namespace
}  // namespace zorb::runtime
