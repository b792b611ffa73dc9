// The per-message view model and the row that feeds it: paragraphs from
// the thinking text, duplicates dropped, one message's changes kept and
// throttled on the virtual clock, rows equal by id and handed out once.
#include "app/conversation/message/zorb_message_view_model.h"

#include <gtest/gtest.h>

#include "app/conversation/message/message_view.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"
#include "app/conversation/message/message_change_router.h"
#include "app/conversation/message/message_services.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/declarative/hosting_view.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::conversation::message {
namespace {

// Builds a message with an id, a text and, if given, a thinking text. Sender and hydration keep
// their defaults, so tests that depend on them set them afterwards.
models::Message message(std::string id, std::string text, std::optional<std::string> thinking = std::nullopt) {
  models::Message m;
  m.localID = std::move(id);
  m.message = std::move(text);
  m.thinkingMessage = std::move(thinking);
  return m;
}

TEST(ZorbMessageViewModel, CreationHoldsTheThinkingTextAsOneParagraph) {
  auto model = ZorbMessageViewModel::create(message("r", "Hi", "Let me think"));
  const auto paragraphs = model->paragraphsUpdate.value();
  ASSERT_EQ(paragraphs.size(), 1u);
  EXPECT_EQ(paragraphs[0].index, 0);
  EXPECT_EQ(paragraphs[0].text, "Let me think");
  // Without a thinking text the list is empty; it does not hold one empty paragraph.
  EXPECT_TRUE(ZorbMessageViewModel::create(message("r", "Hi"))->paragraphsUpdate.value().empty());
}

TEST(ZorbMessageViewModel, ParagraphsFollowNewVersionsKeepTheLastAndSkipDuplicates) {
  auto model = ZorbMessageViewModel::create(message("r", "", "one"));
  int sends = 0;
  auto sub = model->paragraphsUpdate.sink([&](const std::vector<ReasoningParagraph>&) { ++sends; });
  // Subscribing delivers the current value straight away, which already counted as one. The reset
  // makes the counter cover updates alone.
  sends = 0;  // the replayed current value
  model->messageUpdate.send(message("r", "", "one two"));
  EXPECT_EQ(sends, 1);
  EXPECT_EQ(model->paragraphsUpdate.value()[0].text, "one two");
  model->messageUpdate.send(message("r", "", "one two"));  // equal to the one before
  EXPECT_EQ(sends, 1);
  // An update without a thinking text publishes nothing and does not clear the list, so the
  // paragraph from "one two" stays readable.
  model->messageUpdate.send(message("r", "answer"));  // the thinking text went away
  EXPECT_EQ(sends, 1);
  ASSERT_EQ(model->paragraphsUpdate.value().size(), 1u);
  EXPECT_EQ(model->paragraphsUpdate.value()[0].text, "one two");
  EXPECT_TRUE(model->messageParagraphsUpdates.value().empty());
}

// The model subscribes to its own subject. If that subscription owned the model, the two would
// hold each other and the weak pointer would not expire.
TEST(ZorbMessageViewModel, ADestroyedModelLeavesItsSubjectAlone) {
  auto model = ZorbMessageViewModel::create(message("r", "", "a"));
  std::weak_ptr<ZorbMessageViewModel> weak = model;
  model.reset();
  EXPECT_TRUE(weak.expired()) << "its own subscription must not keep it alive";
}

class MessageUpdatesTest : public ::testing::Test {
 protected:
  // Declared before the loop, which is constructed from it. Time moves when a test advances the
  // loop, so the counts below do not depend on the machine's speed.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  runtime::PassthroughSubject<models::Message> changes_;
  std::vector<models::Message> received_;
};

// The changes come 1 ms apart and span 50 ms, half of the 0.1 s interval. That leaves room for one
// delivery at the start and one at its end, and the later one has to carry the newest text.
TEST_F(MessageUpdatesTest, FiftyChangesInOneIntervalArriveAsAtMostTwoEndingWithTheLast) {
  auto sub = messageUpdates(changes_, "r", 0.1, loop_).sink([&](const models::Message& m) { received_.push_back(m); });
  for (int i = 1; i <= 50; ++i) {
    changes_.send(message("r", std::to_string(i)));
    loop_.advance(std::chrono::milliseconds(1));
  }
  // Runs well past the interval's end, so a change still being held is delivered before the
  // checks.
  loop_.advance(std::chrono::milliseconds(200));
  ASSERT_GE(received_.size(), 1u);
  EXPECT_LE(received_.size(), 2u);
  EXPECT_EQ(received_.back().message, "50");
}

TEST_F(MessageUpdatesTest, ChangesOfOtherMessagesNeverArrive) {
  auto sub = messageUpdates(changes_, "r", 0.1, loop_).sink([&](const models::Message& m) { received_.push_back(m); });
  changes_.send(message("other", "x"));
  // "r2" begins with the wanted id, so this also checks that ids are compared whole.
  changes_.send(message("r2", "y"));
  loop_.advance(std::chrono::milliseconds(300));
  EXPECT_TRUE(received_.empty());
  // The same subscription then receives its own message, so the silence before was filtering and
  // not a dead stream.
  changes_.send(message("r", "mine"));
  loop_.advance(std::chrono::milliseconds(300));
  ASSERT_EQ(received_.size(), 1u);
  EXPECT_EQ(received_[0].message, "mine");
}

// One second of changes at one per 0.1 s gives about ten deliveries. The bounds of 9 and 11 leave
// room for the first and the last one. The final change must arrive even though nothing follows it
// to push it out.
TEST_F(MessageUpdatesTest, ASteadyStreamIsCutToOnePerInterval) {
  auto sub = messageUpdates(changes_, "r", 0.1, loop_).sink([&](const models::Message& m) { received_.push_back(m); });
  for (int i = 0; i < 100; ++i) {  // one change every 10 ms for one second
    changes_.send(message("r", std::to_string(i)));
    loop_.advance(std::chrono::milliseconds(10));
  }
  loop_.advance(std::chrono::milliseconds(200));
  EXPECT_GE(received_.size(), 9u);
  EXPECT_LE(received_.size(), 11u);
  EXPECT_EQ(received_.back().message, "99");
}

TEST(MessageChangeRouter, EachSubscriberHearsItsOwnMessageOnly) {
  runtime::PassthroughSubject<models::Message> changes;
  MessageChangeRouter router(changes);
  std::vector<std::string> a, b, b2;
  auto subA = router.changes("a").sink([&](const models::Message& m) { a.push_back(m.message); });
  auto subB = router.changes("b").sink([&](const models::Message& m) { b.push_back(m.message); });
  // A second subscriber on the same id. Both must hear each change, and cancelling one must not
  // silence the other.
  auto subB2 = router.changes("b").sink([&](const models::Message& m) { b2.push_back(m.message); });
  changes.send(message("a", "1"));
  changes.send(message("b", "2"));
  changes.send(message("nobody", "3"));
  EXPECT_EQ(a, std::vector<std::string>{"1"});
  EXPECT_EQ(b, std::vector<std::string>{"2"});
  EXPECT_EQ(b2, std::vector<std::string>{"2"});
  subB.cancel();
  changes.send(message("b", "4"));
  EXPECT_EQ(b, std::vector<std::string>{"2"});
  EXPECT_EQ(b2, (std::vector<std::string>{"2", "4"})) << "the other subscriber keeps the channel";
  // Now nobody listens to "b", so the "5" sent next has no receiver. The later subscriber writes
  // into the same list b, which goes from "2" to "2", "6": nothing is replayed to it.
  subB2.cancel();
  changes.send(message("b", "5"));
  auto again = router.changes("b").sink([&](const models::Message& m) { b.push_back(m.message); });
  changes.send(message("b", "6"));
  EXPECT_EQ(b, (std::vector<std::string>{"2", "6"})) << "a new subscriber gets only what comes after";
}

TEST(MessageServices, ALogLineWithoutAHostGoesThroughTheAppLog) {
  // The app log's line ("[" time " " symbol "] - " line), which keeps its
  // filter, not a bare line of its own.
  MessageServices services;
  ::testing::internal::CaptureStderr();
  // No logLine is set here, so the line goes to standard error, where the capture picks it up.
  services.log("the row could not load its picture", telemetry::LogLevel::warning);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(printed.starts_with("[")) << printed;
  // Checks the symbol, the separator, the text and the closing line break as one piece. The time
  // before them varies and is not compared.
  EXPECT_NE(printed.find(std::string(telemetry::logLevelSymbol(telemetry::LogLevel::warning)) +
                         "] - the row could not load its picture\n"),
            std::string::npos)
      << printed;
}

// Rows with different conversations, texts, senders and intervals are equal as long as the message
// id is the same. Comparing rows therefore cannot reveal an edit, which has to reach a row through
// the stream of changes.
TEST(MessageView, RowsAreEqualByMessageIdAlone) {
  const models::Conversation a({.title = "A", .createTime = models::Date{}}, {}, models::Date{});
  const models::Conversation b({.title = "B", .createTime = models::Date{}}, {}, models::Date{});
  models::Message user = message("m1", "hello");
  models::Message reply = message("m1", "other");
  reply.sender = models::Sender::zorb;
  // The extra parentheses keep the macro from splitting the braced values at their commas.
  EXPECT_EQ((MessageView{a, user, 0.1}), (MessageView{b, reply, 0.5}));
  EXPECT_NE((MessageView{a, user, 0.1}), (MessageView{a, message("m2", "hello"), 0.1}));
}

TEST(MessageRows, HandsOutTheSameRowForAnIdUntilItIsDropped) {
  const models::Conversation c({.createTime = models::Date{}}, {}, models::Date{});
  MessageRows rows;
  const ui::Node first = rows.row({c, message("m1", "a"), 0.1});
  // The changed text is ignored for an id already known; the row made first is handed back.
  EXPECT_EQ(rows.row({c, message("m1", "changed"), 0.1}).shared(), first.shared());
  EXPECT_NE(rows.row({c, message("m2", "b"), 0.1}).shared(), first.shared());
  rows.retainOnly({"m2"});
  // The variable first still owns the old node, so its address cannot be reused and a different
  // pointer proves that a new row was made.
  EXPECT_NE(rows.row({c, message("m1", "a"), 0.1}).shared(), first.shared());
}

TEST(MessageView, MountedRowsFollowTheirOwnChangesOnlyAndAnnounceUserRows) {
  runtime::VirtualClock clock;
  runtime::MainLoop loop(clock);
  // The app runs on the same loop as the services, so one advance moves both the throttle and the
  // views.
  ui::TestApp app({.loop = &loop});
  runtime::PassthroughSubject<models::Message> changes;
  auto services = std::make_shared<MessageServices>();
  services->loop = &loop;
  services->messageChanged = runtime::Publisher<models::Message>(changes);
  std::vector<std::string> announced;
  // Both listeners are in place before the rows are mounted, because mounting sets off these
  // announcements.
  auto appeared = services->contentLoader->viewAppeared.sink([&](const std::string& id) { announced.push_back("appeared " + id); });
  auto loaded = services->contentLoader->viewLoaded.sink([&](const std::string& id) { announced.push_back("loaded " + id); });
  models::Message first = message("m1", "first");
  models::Message second = message("m2", "second");
  // Marked as hydrated so that the rows show their text and not placeholders.
  first.isHydrated = second.isHydrated = true;
  const models::Conversation c({.createTime = models::Date{}}, {}, models::Date{});
  MessageRows rows;
  auto& host = app.setRoot(ui::nodes::VStack({rows.row({c, first, 0.1}), rows.row({c, second, 0.1})})
                               .environmentObject(services));
  app.advance(0.5);
  // Each row appears and then loads before the next one begins, in the order of the stack.
  EXPECT_EQ(announced, (std::vector<std::string>{"appeared m1", "loaded m1", "appeared m2", "loaded m2"}));
  ASSERT_NE(app.find(ui::byText("first")), nullptr);

  // The number of rebuilt bodies is not fixed in the test. The first row's edit is measured as a
  // difference, and the second row's edit must then cost exactly as much.
  const int before = host.hostingView().bodyCounter();
  first.message = "first, edited";
  changes.send(first);
  app.advance(0.5);
  EXPECT_NE(app.find(ui::byText("first, edited")), nullptr);
  EXPECT_NE(app.find(ui::byText("second")), nullptr);
  const int rebuilt = host.hostingView().bodyCounter() - before;
  EXPECT_GT(rebuilt, 0);

  const int again = host.hostingView().bodyCounter();
  second.message = "second, edited";
  changes.send(second);
  app.advance(0.5);
  EXPECT_EQ(host.hostingView().bodyCounter() - again, rebuilt) << "a change rebuilds its own row's views alone";
}

}  // namespace
}  // namespace zorb::conversation::message
