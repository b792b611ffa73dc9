#include <gtest/gtest.h>

#include "app/chat/conversations_manager.h"
#include "app/chat/store_fixture.h"

namespace zorb::chat {
namespace {

using namespace std::chrono_literals;
using models::Conversation;
using models::Message;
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
  reply.state = Message::State::loading();
  reply.createTime = now;
  Conversation::Fields fields;
  fields.conversationID = "server-1";
  return Conversation(fields, {user, reply}, now);
}

runtime::Task<Result<void>> waitThenSucceed(std::chrono::milliseconds wait) {
  if (auto slept = co_await runtime::sleep(wait); !slept) co_return slept.error();
  co_return Result<void>();
}

runtime::Task<Result<void>> failWith(std::string text) { co_return Error("backend", text); }

class ResponseTasksTest : public ::testing::Test, public StoreFixture {
 protected:
  void SetUp() override {
    conversation = turnInFlight(store->now());
    store->conversations.send({conversation});
  }
  Message::State replyState() { return store->conversation(conversation.localID)->messages.back().state; }
  std::vector<std::string> generating() { return store->generatingConversationLocalIDs.value(); }
  std::vector<std::string> waiting() { return store->waitingForResponseLocalIDs.value(); }

  Conversation conversation{Conversation::Fields{}, {}, models::Date::fromReferenceSeconds(0)};
};

TEST_F(ResponseTasksTest, ARefusedSecondStartLeavesNoMarksBehind) {
  const std::string id = conversation.localID;
  store->startGeneratingTask(id, [] { return waitThenSucceed(1s); });
  store->startGeneratingTask(id, [] { return waitThenSucceed(1s); });
  loop.runUntilIdle();
  EXPECT_TRUE(services.logged("Task already exists for " + id));
  EXPECT_EQ(generating(), std::vector<std::string>{id});
  EXPECT_EQ(waiting(), std::vector<std::string>{id});
  EXPECT_EQ(store->conversationLocalIDToGeneratingTask.value().size(), 1u);

  // The running response's own removals then clear the marks completely.
  store->removeGeneratingConversationLocalID(id);
  store->removeWaitingConversationLocalID(id);
  loop.advance(2s);
  EXPECT_TRUE(generating().empty());
  EXPECT_TRUE(waiting().empty());
  EXPECT_TRUE(store->conversationLocalIDToGeneratingTask.value().empty());
}

TEST_F(ResponseTasksTest, AFailedResponseLeavesTheReplyFailedAndReported) {
  store->startGeneratingTask(conversation.localID, [] { return failWith("boom"); });
  loop.runUntilIdle();
  EXPECT_TRUE(replyState().is(Message::State::Case::failed));
  EXPECT_TRUE(services.loggedContaining("reached message error: "));
  EXPECT_EQ(services.eventCount("chat_message_error"), 1u);
  EXPECT_TRUE(generating().empty());
  EXPECT_TRUE(waiting().empty());
  EXPECT_TRUE(store->conversationLocalIDToGeneratingTask.value().empty());
}

TEST_F(ResponseTasksTest, CancellingReturnsOnceTheTaskEndedWithTheReplyCancelled) {
  const std::string id = conversation.localID;
  store->startGeneratingTask(id, [] { return waitThenSucceed(10s); });
  loop.runUntilIdle();
  bool cancelled = false;
  auto cancel = [](std::shared_ptr<ConversationsManager> s, std::string id, bool* done) -> runtime::Task<void> {
    co_await s->cancelGeneratingTask(id);
    *done = true;
  };
  auto handle = runtime::spawn(loop, cancel(store, id, &cancelled));
  loop.runUntilIdle();
  EXPECT_TRUE(cancelled);
  EXPECT_TRUE(replyState().is(Message::State::Case::cancelled));
  EXPECT_TRUE(store->conversationLocalIDToGeneratingTask.value().empty());
  EXPECT_TRUE(generating().empty());
}

TEST_F(ResponseTasksTest, CancellingWithoutATaskRemovesEveryGeneratingMark) {
  const std::string id = conversation.localID;
  store->appendConversationLocalID(id, ConversationIDList::generating);
  store->appendConversationLocalID(id, ConversationIDList::generating);
  auto handle = runtime::spawn(loop, store->cancelGeneratingTask(id));
  loop.runUntilIdle();
  EXPECT_TRUE(generating().empty());
}

TEST_F(ResponseTasksTest, OnlyALoadingReplyIsMarked) {
  static const struct {
    models::Sender sender;
    Message::State state;
    bool changes;
  } cases[] = {
      {models::Sender::zorb, Message::State::loading(), true},
      {models::Sender::zorb, Message::State::finished(), false},
      {models::Sender::zorb, Message::State::cancelled(), false},
      {models::Sender::user, Message::State::loading(), false},
  };
  for (const auto& c : cases) {
    Message last;
    last.localID = "m";
    last.sender = c.sender;
    last.state = c.state;
    Conversation conv(Conversation::Fields{}, {last}, store->now());
    store->conversations.send({conv});
    store->markLastResponse(conv.localID, Message::State::cancelled());
    const auto state = store->conversation(conv.localID)->messages.back().state;
    EXPECT_EQ(state.is(Message::State::Case::cancelled), c.changes || c.state.is(Message::State::Case::cancelled));
  }
}

}  // namespace
}  // namespace zorb::chat
