// End-to-end turns of the chat view model sent again against the development
// backend: regenerating, editing, reconnecting after a dropped stream, and
// the not-found retry.
#include <gtest/gtest.h>

#include "app/chat/chat_errors.h"
#include "app/chat/chat_view_model_send_fixture.h"
#include "app/chat/recording_chat_host_event.h"

namespace zorb::chat {
namespace {

using State = models::Message::State::Case;
using telemetry::LogLevel;
using testing::ChatViewModelSendTest;

TEST_F(ChatViewModelSendTest, RegeneratingAddsANewReplyAsASiblingOfTheOld) {
  send("Tell me a story");
  const auto before = selected();
  const auto oldReply = before.messages.back();

  vm_->regenerateResponse(oldReply.localID, std::nullopt, ChatViewModel::RegenerateOptions::none());
  // The old reply is already finished, so the state alone would end this wait at once; the new
  // localID shows that the regenerated reply has taken its place.
  runUntil([&] { return last().localID != oldReply.localID && lastIs(State::finished); });
  runUntil([&] { return noTaskFor(before.localID); });

  const auto after = selected();
  ASSERT_EQ(after.messages.size(), 2u);
  EXPECT_EQ(after.messages[0].localID, before.messages[0].localID);
  EXPECT_EQ(after.messages[1].parentLocalID, before.messages[0].localID);
  EXPECT_FALSE(after.messages[1].message.empty());
  // The trail shows two messages, but the tree keeps three: the question, the old reply and the
  // new one beside it.
  EXPECT_EQ(after.messageTree.allMessages().size(), 3u);
  auto events = chatHost_.eventsNamed("chat_regenerate_response");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].properties["response_chat_item_id"], *oldReply.responseID);
  EXPECT_EQ(userManager_->userSatisfactionPoints, -2);
}

TEST_F(ChatViewModelSendTest, EditingTheSecondMessageSendsItAgainFromItsParent) {
  send("First question");
  send("Second question");
  const auto before = selected();
  // The trail is question, reply, question, reply, so index 2 is the second question and index 3
  // its reply.
  const auto editedID = before.messages[2].localID;

  vm_->beginEditingMessage(before.messages[2]);
  EXPECT_EQ(composer_->editingMessageLocalID().value(), editedID);
  EXPECT_EQ(composer_->composition().text, "Second question");
  models::Composition composition = composer_->composition();
  composition.text = "Second question, edited";
  complete(vm_->editMessage(composition, editedID));
  // The first two conditions can already hold for the reply from before the edit. Only a last
  // message other than index 3 proves that the edited turn has answered.
  runUntil([&] { return noTaskFor(before.localID) && lastIs(State::finished) && last().localID != before.messages[3].localID; });

  const auto after = selected();
  ASSERT_EQ(after.messages.size(), 4u);
  EXPECT_EQ(after.messages[1].localID, before.messages[1].localID);
  EXPECT_EQ(after.messages[2].message, "Second question, edited");
  EXPECT_EQ(after.messages[2].parentLocalID, before.messages[1].localID);
  EXPECT_EQ(after.messages[2].parentResponseID, before.messages[1].responseID);
  // Four messages from the two sends plus the edited question and its reply make six. The trail
  // still has four because it follows the edited branch.
  EXPECT_EQ(after.messageTree.allMessages().size(), 6u);
  EXPECT_EQ(chatHost_.eventsNamed("chat_message_edited").size(), 1u);
}

TEST_F(ChatViewModelSendTest, EditingWithoutAnEarlierTurnOnlyLogs) {
  send("Only question");
  const auto before = selected();
  complete(vm_->editMessage(models::Composition(), "not-on-the-trail"));
  runUntil([&] { return noTaskFor(before.localID); });
  EXPECT_TRUE(chatHost_.logged("Edit message failed: editingMessageLocalID not-on-the-trail", LogLevel::error));
  // Still the one question and its reply: the failed edit added nothing to the tree.
  EXPECT_EQ(selected().messageTree.allMessages().size(), 2u);
}

TEST_F(ChatViewModelSendTest, AReplyWhoseStreamDroppedIsPickedUpAgainByReconnecting) {
  send("Warm-up");
  const auto localID = selected().localID;
  send("Keep talking [fault:drop@2]");
  // send() waits for the task to end, not for success, so it returns after the dropped stream with
  // the reply unfinished.
  EXPECT_FALSE(lastIs(State::finished));
  EXPECT_TRUE(chatHost_.logged("Send error (task-is-cancelled: false): ", LogLevel::error));

  auto reconnected = complete(vm_->reconnectToInflightResponse(localID));
  EXPECT_TRUE(reconnected.ok());
  // The reconnect's result doesn't show that the reply is complete, so the test also waits for the
  // task to end and the state to change.
  runUntil([&] { return noTaskFor(localID) && lastIs(State::finished); });
  EXPECT_FALSE(last().message.empty());
  EXPECT_EQ(chatHost_.eventsNamed("chat_reconnect").size(), 1u);

  // Nothing is in flight any more: a second reconnect only logs.
  auto again = complete(vm_->reconnectToInflightResponse(localID));
  // Finding nothing to reconnect to also counts as ok, so the log line below is what tells this
  // case from a resumed reply.
  EXPECT_TRUE(again.ok());
  EXPECT_TRUE(chatHost_.logged("Failed to get inflight message", LogLevel::error));
}

TEST_F(ChatViewModelSendTest, AReplyTheServerLostIsRegeneratedOnceInPlace) {
  send("Warm-up");
  models::Composition composition;
  composition.text = "Where did it go [fault:status:5:Cannot find response.@1]";
  const auto localID = selected().localID;
  // Not send(), which would return only once the task had ended: the test has to see the reply
  // between the not-found error and the retry.
  complete(vm_->sendComposition(composition, false));
  runUntil([&] { return chatHost_.logged("Received not found error!"); });
  const auto lostReply = last();
  // The error doesn't reach the reply's state; it stays loading while the retry is pending.
  EXPECT_TRUE(lostReply.state.is(State::loading));

  runUntil([&] { return !chatHost_.eventsNamed("retry_when_not_found").empty(); });
  runUntil([&] { return noTaskFor(localID) && lastIs(State::finished); });
  const auto retried = last();
  // The retry refills the same message rather than adding a sibling, so the tree below holds four:
  // the warm-up pair and this pair. A regeneration asked for by the user would have made it five.
  EXPECT_EQ(retried.localID, lostReply.localID);
  EXPECT_TRUE(retried.isAutoRegenerated);
  EXPECT_FALSE(retried.message.empty());
  EXPECT_EQ(selected().messageTree.allMessages().size(), 4u);
  EXPECT_EQ(chatHost_.eventsNamed("retry_when_not_found").size(), 1u);
  EXPECT_TRUE(chatHost_.logged("Retrying with delay because of not found error. Only retrying once.",
                               LogLevel::warning));
}

// Code and text must both match. The second case keeps the code and changes the text, the third
// keeps the text and changes the code, and neither may retry.
TEST(ChatErrorsTest, OnlyTheExactNotFoundAnswerIsARetry) {
  static const struct {
    rpc::Code code;
    const char* message;
    bool retry;
  } cases[] = {
      {rpc::Code::notFound, "Cannot find response.", true},
      {rpc::Code::notFound, "conversation not found", false},
      {rpc::Code::unavailable, "Cannot find response.", false},
  };
  for (const auto& c : cases) {
    // The error passes through BackendError and chatError first, so this also checks that code and
    // text survive both conversions.
    EXPECT_EQ(isResponseNotFound(chatError(backend::BackendError(rpc::RpcError(c.code, c.message)))), c.retry)
        << c.message;
  }
}

}  // namespace
}  // namespace zorb::chat
