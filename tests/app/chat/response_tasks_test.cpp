/*
 * Runs small stand-alone coroutines as response tasks and checks the bookkeeping around them: the
 * map from conversation to running task, the lists of generating and waiting marks, and the final
 * state of the conversation's last reply. Changes to the marks are queued on the main loop, so the
 * tests run the loop before they read them. Time is virtual: `runUntilIdle` lets ready work run
 * while a sleeping task stays asleep, and `advance` moves the clock far enough to end the sleep.
 */
#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/chat/store_fixture.h"

namespace zorb::chat {
namespace {

using namespace std::chrono_literals;
using models::Conversation;
using models::Message;
using testing::Collected;
using testing::StoreFixture;

// A conversation of one user message and a reply still loading.
Conversation turnInFlight(models::Date now) {
  Message user;
  user.localID = "u1";
  user.sender = models::Sender::user;
  user.createTime = now;
  Message reply;
  reply.localID = "z1";
  reply.parentLocalID = "u1";
  reply.sender = models::Sender::zorb;
  // The reply has to be open, that is loading or in progress, for a task's end to change its
  // state.
  reply.state = Message::State::loading();
  reply.createTime = now;
  Conversation::Fields fields;
  fields.conversationID = "server-1";
  return Conversation(fields, {user, reply}, now);
}

runtime::Task<Result<void>> waitThenSucceed(std::chrono::milliseconds wait) {
  // An error from the sleep becomes the task's own result, so a wait that is broken off does not
  // pass for a success.
  if (auto slept = co_await runtime::sleep(wait); !slept) co_return slept.error();
  co_return Result<void>();
}

// Takes the text by value, so the coroutine frame owns it after the caller's temporary is gone.
runtime::Task<Result<void>> failWith(std::string text) { co_return Error("backend", text); }

class ResponseTasksTest : public ::testing::Test, public StoreFixture {
 protected:
  void SetUp() override {
    conversation = turnInFlight(store->context().now());
    store->list().replaceConversations({conversation});
  }
  // Reads the store's conversation, not the `conversation` member, which is a copy that the tasks
  // do not update. The reply is the last message.
  Message::State replyState() { return store->list().conversation(conversation.localID)->messages.back().state; }
  std::vector<std::string> generating() { return store->tasks().generatingConversationLocalIDs().value(); }
  std::vector<std::string> waiting() { return store->tasks().waitingForResponseLocalIDs().value(); }

  // A filler until SetUp puts the real conversation here.
  Conversation conversation{Conversation::Fields{}, {}, models::Date::fromReferenceSeconds(0)};
};

// Both starts are made before the loop runs. The lists can hold an id twice, so a mark left by the
// refused start would show as a second entry and would outlive the single removals below.
TEST_F(ResponseTasksTest, ARefusedSecondStartLeavesNoMarksBehind) {
  const std::string id = conversation.localID;
  store->tasks().startGeneratingTask(id, [] { return waitThenSucceed(1s); });
  store->tasks().startGeneratingTask(id, [] { return waitThenSucceed(1s); });
  loop.runUntilIdle();
  EXPECT_TRUE(services.logged("Task already exists for " + id));
  EXPECT_EQ(generating(), std::vector<std::string>{id});
  EXPECT_EQ(waiting(), std::vector<std::string>{id});
  EXPECT_EQ(store->tasks().conversationLocalIDToGeneratingTask().value().size(), 1u);

  // The running response's own removals then clear the marks completely.
  store->tasks().removeGeneratingConversationLocalID(id);
  store->tasks().removeWaitingConversationLocalID(id);
  // Two seconds take the first task past its one-second wait, and its end removes it from the map.
  loop.advance(2s);
  EXPECT_TRUE(generating().empty());
  EXPECT_TRUE(waiting().empty());
  EXPECT_TRUE(store->tasks().conversationLocalIDToGeneratingTask().value().empty());
}

// `failWith` never waits, so running the loop until idle is enough to end the task. Unlike a
// refused start, a failure clears both marks without any removal by the test.
TEST_F(ResponseTasksTest, AFailedResponseLeavesTheReplyFailedAndReported) {
  store->tasks().startGeneratingTask(conversation.localID, [] { return failWith("boom"); });
  loop.runUntilIdle();
  EXPECT_TRUE(replyState().is(Message::State::Case::failed));
  EXPECT_TRUE(services.loggedContaining("reached message error: "));
  EXPECT_EQ(services.eventCount("chat_message_error"), 1u);
  EXPECT_TRUE(generating().empty());
  EXPECT_TRUE(waiting().empty());
  EXPECT_TRUE(store->tasks().conversationLocalIDToGeneratingTask().value().empty());
}

TEST_F(ResponseTasksTest, CancellingReturnsOnceTheTaskEndedWithTheReplyCancelled) {
  const std::string id = conversation.localID;
  // The clock is never advanced in this test, so the ten seconds cannot pass and only the cancel
  // can end the task.
  store->tasks().startGeneratingTask(id, [] { return waitThenSucceed(10s); });
  // Gets the task under way first, so that the cancel meets a running task.
  loop.runUntilIdle();
  bool cancelled = false;
  auto cancel = [](std::shared_ptr<ConversationsManager> s, std::string id, bool* done) -> runtime::Task<void> {
    // The flag is set only after this await returns, which shows that cancelling does not wait for
    // the sleep to run out.
    co_await s->tasks().cancelGeneratingTask(id);
    *done = true;
  };
  auto handle = runtime::spawn(loop, cancel(store, id, &cancelled));
  loop.runUntilIdle();
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(replyState().is(Message::State::Case::cancelled));
  EXPECT_TRUE(store->tasks().conversationLocalIDToGeneratingTask().value().empty());
  EXPECT_TRUE(generating().empty());
}

// The id is marked twice with no task to cancel. `removeGeneratingConversationLocalID` would take
// one mark, while cancelling has to take both.
TEST_F(ResponseTasksTest, CancellingWithoutATaskRemovesEveryGeneratingMark) {
  const std::string id = conversation.localID;
  store->tasks().appendConversationLocalID(id, ConversationIDList::generating);
  store->tasks().appendConversationLocalID(id, ConversationIDList::generating);
  auto handle = runtime::spawn(loop, store->tasks().cancelGeneratingTask(id));
  loop.runUntilIdle();
  EXPECT_TRUE(generating().empty());
}

TEST_F(ResponseTasksTest, AStreamFailingAfterSomeTextEndsTheReplyFailedWithItsText) {
  std::vector<Message> messages = conversation.messages;
  messages.back().message = "The first half of";
  messages.back().state = Message::State::inProgress();
  Conversation::Fields fields;
  fields.conversationID = "server-1";
  // The member is replaced along with the store's list, because the task is started and the reply
  // looked up by this conversation's local id.
  conversation = Conversation(fields, messages, store->context().now());
  store->list().replaceConversations({conversation});
  store->tasks().startGeneratingTask(conversation.localID, [] { return failWith("stream reset"); });
  loop.runUntilIdle();
  const Message reply = store->list().conversation(conversation.localID)->messages.back();
  EXPECT_TRUE(reply.state.is(Message::State::Case::failed));
  EXPECT_EQ(reply.message, "The first half of");
  EXPECT_TRUE(generating().empty());
  EXPECT_TRUE(waiting().empty());
}

// Open means a reply from zorb that is loading or in progress. Finished and cancelled replies keep
// their state, and a user message is not touched even when it is loading.
TEST_F(ResponseTasksTest, OnlyAnOpenReplyIsMarked) {
  static const struct {
    models::Sender sender;
    Message::State state;
    bool changes;
  } cases[] = {
      {models::Sender::zorb, Message::State::loading(), true},
      {models::Sender::zorb, Message::State::inProgress(), true},
      {models::Sender::zorb, Message::State::finished(), false},
      {models::Sender::zorb, Message::State::cancelled(), false},
      {models::Sender::user, Message::State::loading(), false},
  };
  for (const auto& c : cases) {
    Message last;
    last.localID = "m";
    last.sender = c.sender;
    last.state = c.state;
    Conversation conv(Conversation::Fields{}, {last}, store->context().now());
    store->list().replaceConversations({conv});
    store->tasks().markLastResponse(conv.localID, Message::State::cancelled());
    // Read at once, without running the loop: `markLastResponse` changes the message before it
    // returns.
    const auto state = store->list().conversation(conv.localID)->messages.back().state;
    // The reply that was cancelled from the start reads as cancelled although nothing changed, so
    // its own state is part of the expectation.
    EXPECT_EQ(state.is(Message::State::Case::cancelled), c.changes || c.state.is(Message::State::Case::cancelled));
  }
}

TEST_F(ResponseTasksTest, MarksMadeBeforeTheLoopRunsAreAllKept) {
  // Two appends and a removal made before the main loop gets to any of them:
  // each applies to the list left by the one before.
  store->tasks().appendConversationLocalID("a", ConversationIDList::generating);
  store->tasks().appendConversationLocalID("b", ConversationIDList::generating);
  store->tasks().appendConversationLocalID("a", ConversationIDList::generating);
  store->tasks().removeGeneratingConversationLocalID("a");
  store->tasks().appendConversationLocalID("w", ConversationIDList::waitingForResponse);
  loop.runUntilIdle();
  // The appends give a, b, a, and the removal takes the first "a" only, which leaves b, a. Had
  // each change started from the empty list seen before the loop ran, earlier marks would be lost.
  EXPECT_EQ(store->tasks().generatingConversationLocalIDs().value(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(store->tasks().waitingForResponseLocalIDs().value(), (std::vector<std::string>{"w"}));

  store->tasks().removeAllGeneratingConversationLocalIDs("a");
  loop.runUntilIdle();
  EXPECT_EQ(store->tasks().generatingConversationLocalIDs().value(), (std::vector<std::string>{"b"}));
}

TEST_F(ResponseTasksTest, RemovingAMissingMarkOnlyWarns) {
  // `dropFirst` skips the current value sent on subscribing, so whatever is collected was
  // published by the removal.
  Collected<std::vector<std::string>> published(store->tasks().waitingForResponseLocalIDs().dropFirst());
  store->tasks().removeWaitingConversationLocalID("x");
  loop.runUntilIdle();
  EXPECT_TRUE(published.values.empty());
  EXPECT_TRUE(
      services.logged("Calling removeWaitingConversationLocalID when already removed. convo local ID: x"));
}

}  // namespace
}  // namespace zorb::chat
