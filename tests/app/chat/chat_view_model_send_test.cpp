// End-to-end turns of the chat view model against the development backend:
// sending and streaming, the next turn, the unsaved conversation kept first,
// stopping mid-stream, a companion's first message, and the wait for
// credentials.
#include <gtest/gtest.h>

#include "app/chat/chat_view_model_send_fixture.h"
#include "app/chat/recording_chat_host_event.h"
#include "tools/devbackend/reply_text.h"

namespace zorb::chat {
namespace {

using models::Message;
using State = models::Message::State::Case;
using telemetry::LogLevel;
using testing::ChatViewModelSendTest;

TEST_F(ChatViewModelSendTest, SendingCreatesTheConversationStreamsTheReplyAndKeepsTheTextOutOfTheLog) {
  const std::string text = "Tell me about the secret walrus plan";
  send(text);

  auto conversation = selected();
  ASSERT_TRUE(conversation.conversationID.has_value());
  ASSERT_EQ(conversation.messages.size(), 2u);
  const Message& user = conversation.messages[0];
  const Message& reply = conversation.messages[1];
  EXPECT_EQ(user.sender, models::Sender::user);
  EXPECT_EQ(user.message, text);
  EXPECT_TRUE(user.responseID.has_value());
  EXPECT_EQ(reply.parentLocalID, user.localID);
  EXPECT_TRUE(reply.state.is(State::finished));
  EXPECT_FALSE(reply.message.empty());
  EXPECT_TRUE(reply.responseID.has_value());
  ASSERT_TRUE(reply.sentAddResponseRequest.has_value());
  EXPECT_EQ(reply.sentAddResponseRequest->message, text);
  EXPECT_EQ(userManager_->lastConversationId, conversation.conversationID);
  EXPECT_EQ(calls("create_conversation"), 1);

  // The first turn names the conversation after the text, here and on the server.
  runUntil([&] { return selected().title == text; });
  runUntil([&] { return calls("update_conversation") == 1; });

  auto sent = chatHost_.eventsNamed("chat_message_sent");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].properties["conversation_id"], *conversation.conversationID);
  EXPECT_EQ(sent[0].properties["model_identifier"], "zorb-3");
  EXPECT_EQ(sent[0].properties["model_mode"], "auto");
  EXPECT_EQ(chatHost_.eventsNamed("grpc_add_response_start").size(), 1u);
  EXPECT_EQ(chatHost_.turnsSent, 1);

  // The request is logged at the important level, without the user's text.
  EXPECT_TRUE(chatHost_.logged("AddResponseRequest: ", LogLevel::important));
  EXPECT_FALSE(chatHost_.anyLineContains("walrus"));
  EXPECT_FALSE(log_.has("walrus"));
  for (const auto& [line, level] : host_->log_.lines) EXPECT_EQ(line.find("walrus"), std::string::npos) << line;
}

TEST_F(ChatViewModelSendTest, TheNextTurnAnswersTheNewestReplyInTheSameConversation) {
  send("First question");
  const auto first = selected();
  send("Second question");
  const auto second = selected();
  EXPECT_EQ(second.conversationID, first.conversationID);
  EXPECT_EQ(calls("create_conversation"), 1);
  ASSERT_EQ(second.messages.size(), 4u);
  EXPECT_EQ(second.messages[2].parentLocalID, first.messages[1].localID);
  EXPECT_EQ(second.messages[2].parentResponseID, first.messages[1].responseID);
  EXPECT_TRUE(second.messages[3].state.is(State::finished));
  // Only the first turn renames.
  runUntil([&] { return calls("update_conversation") >= 1; });
  serve(std::chrono::milliseconds(50));
  EXPECT_EQ(calls("update_conversation"), 1);
}

TEST_F(ChatViewModelSendTest, ASendKeepsTheUnsavedConversationFirstInTheList) {
  send("First question");
  const auto saved = selected();
  store_->startNewConversation();  // an unsaved conversation, made after the saved one
  const auto unsaved = selected();
  ASSERT_FALSE(unsaved.conversationID);
  store_->list().select(saved.localID);
  send("Second question");

  // The turn made the saved conversation the most recent; the unsaved one
  // still leads the list.
  const auto list = store_->list().conversations().value();
  ASSERT_GE(list->size(), 2u);
  EXPECT_EQ((*list)[0].localID, unsaved.localID);
  EXPECT_EQ((*list)[1].localID, saved.localID);
  EXPECT_GT((*list)[1].lastActivity(), (*list)[0].lastActivity());
}

// A history page that lands after Send and before the turn's task starts
// replaces the list without the empty conversation the turn was sent into.
// The turn goes into that conversation all the same, and it is the one whose
// task generates the reply until the reply's whole text is in.
TEST_F(ChatViewModelSendTest, ATurnSentJustBeforeAHistoryPageStaysInItsConversationUnderItsTask) {
  send("First question");
  const auto saved = selected();
  store_->startNewConversation();
  const auto unsaved = selected();
  ASSERT_FALSE(unsaved.conversationID);
  // A short reply, paced a word at a time: it streams for a while.
  const std::string prompt = "Please tell me about the habits of the badger in winter and in summer and at night";
  models::Composition composition;
  composition.text = prompt;
  complete([](std::shared_ptr<ChatViewModel> vm, std::shared_ptr<ConversationsManager> store,
              models::Composition composition, models::Conversation page) -> runtime::Task<void> {
    co_await vm->sendComposition(std::move(composition), false);
    // The page, on the same turn of the loop: the saved conversation only.
    store->list().replaceConversations({std::move(page)});
  }(vm_, store_, composition, saved));

  // The conversation whose reply to the prompt shows its first words.
  auto replyConversation = [&]() -> std::optional<models::Conversation> {
    for (const auto& c : *store_->list().conversations().value()) {
      if (c.messages.size() == 2 && c.messages[0].message == prompt && !c.messages[1].message.empty()) return c;
    }
    return std::nullopt;
  };
  runUntil([&] { return replyConversation().has_value(); });
  const auto streaming = *replyConversation();
  EXPECT_EQ(streaming.localID, unsaved.localID);
  EXPECT_EQ(selected().localID, unsaved.localID);
  EXPECT_FALSE(noTaskFor(streaming.localID)) << "the reply's conversation has no task generating it";
  runUntil([&] { return noTaskFor(streaming.localID); });
  const auto done = store_->list().conversation(streaming.localID);
  ASSERT_TRUE(done);
  ASSERT_EQ(done->messages.size(), 2u);
  EXPECT_TRUE(done->messages[1].state.is(State::finished));
  EXPECT_EQ(done->messages[1].message, devbackend::replyText(prompt));
}

TEST_F(ChatViewModelSendTest, StopCancelsTheReplyMidStreamAndStopsItOnTheServer) {
  send("Warm-up");
  const auto conversationID = *selected().conversationID;
  const auto localID = selected().localID;
  // The backend paces the reply a word at a time: it is still streaming when
  // its first words have arrived.
  const std::string prompt =
      "Please write a long answer about the habits of the red fox in winter and in summer and at night";
  models::Composition composition;
  composition.text = prompt;
  const std::size_t before = selected().messages.size();
  complete(vm_->sendComposition(composition, false));
  runUntilReplyStreams(before);

  complete(vm_->cancelInflightMessageForCurrentConversation(conversationID, localID));
  EXPECT_TRUE(noTaskFor(localID));
  const auto stopped = last();
  EXPECT_TRUE(stopped.state.is(State::cancelled));
  EXPECT_TRUE(stopped.isPartial);
  EXPECT_FALSE(stopped.message.empty()) << "stopped mid-stream, with its first words";
  const std::string full = devbackend::replyText(prompt);
  EXPECT_LT(stopped.message.size(), full.size());
  EXPECT_EQ(full.compare(0, stopped.message.size(), stopped.message), 0);
  serve(std::chrono::milliseconds(100));
  EXPECT_EQ(last().message, stopped.message);
  EXPECT_EQ(chatHost_.eventsNamed("cancel_inflight_message_for_current_conversation").size(), 1u);
  runUntil([&] { return calls("stop_conversation_inflight_responses") == 1; });
}

TEST_F(ChatViewModelSendTest, ACompanionsFirstMessageCreatesAndAnswersInOneCall) {
  chatHost_.gates["ios_chat_companion_combined_api_enabled"] = true;
  store_->list().selectCompanion(std::string("ani"));
  std::vector<std::string> created;
  auto sub = store_->channels().companionConversationCreated().sink([&](const std::string& id) { created.push_back(id); });
  send("Hi there");

  const auto conversation = selected();
  ASSERT_TRUE(conversation.conversationID.has_value());
  EXPECT_EQ(created, std::vector<std::string>{*conversation.conversationID});
  EXPECT_EQ(calls("create_conversation"), 0);
  EXPECT_TRUE(lastIs(State::finished));
  EXPECT_FALSE(last().message.empty());
  auto sent = chatHost_.eventsNamed("companions_text_sent");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].properties["avatar_id"], "ani");
  EXPECT_EQ(chatHost_.eventsNamed("grpc_create_conversation_and_respond_start").size(), 1u);
  EXPECT_TRUE(chatHost_.logged("CreateConversationAndRespondRequest: ", LogLevel::important));
  EXPECT_FALSE(chatHost_.anyLineContains("Hi there"));
  runUntil([&] { return selected().title == "Hi there"; });
}

// A session without credentials yet.
class ChatViewModelWithoutCredentialsTest : public testing::ChatViewModelFixture {
 protected:
  bool signsInAtStart() const override { return false; }
};

// A send waiting for credentials used to hold the conversation's task for
// good: the stop button, a new send or a regeneration then waited behind it.
TEST_F(ChatViewModelWithoutCredentialsTest, AWaitingSendEndsWhenStoppedAndALaterSendGoesThrough) {
  const auto localID = selected().localID;
  models::Composition composition;
  composition.text = "Hello?";
  complete(vm_->sendComposition(composition, false));
  runUntil([&] { return lastIs(State::loading); });
  serve(std::chrono::milliseconds(50));
  EXPECT_FALSE(noTaskFor(localID));
  EXPECT_TRUE(lastIs(State::loading));

  complete(vm_->cancelInflightMessageForCurrentConversation(std::nullopt, localID));
  EXPECT_TRUE(noTaskFor(localID));
  EXPECT_TRUE(lastIs(State::cancelled));
  EXPECT_EQ(calls("create_conversation"), 0);

  (void)complete(model_->setUpAuthlessCredentials());
  send("Hello again");
  EXPECT_TRUE(lastIs(State::finished));
  EXPECT_EQ(calls("create_conversation"), 1);
}

}  // namespace
}  // namespace zorb::chat
