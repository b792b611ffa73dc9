#include "app/shell/main/voice_transcript_mirror.h"

#include <gtest/gtest.h>

#include "app/chat/store_fixture.h"

namespace zorb::shell {
namespace {

using chat::testing::savedConversation;
using models::Message;
using voice::ZorbSpeechMessage;

class VoiceTranscriptMirrorTest : public chat::testing::StoreFixture, public ::testing::Test {
 protected:
  VoiceTranscriptMirrorTest() {
    VoiceTranscriptMirrorDependencies d;
    d.loop = &loop;
    d.conversationsManager = store;
    d.voiceConversationID = [this] { return voiceConversation; };
    d.isVoicePresented = [this] { return voicePresented; };
    d.sentUserMessage = [this](const Message& m) { sent.push_back(m.localID); };
    mirror = std::make_unique<VoiceTranscriptMirror>(std::move(d));
    mirror->subscribe(sentPublisher, removedPublisher, receivedPublisher);
    auto conversation = savedConversation("c1", models::Date::now(loop.clock()));
    store->list().replaceConversations({conversation, savedConversation("c2", models::Date::now(loop.clock()))});
    store->list().select(conversation.localID);
  }

  ZorbSpeechMessage speech(foundation::Uuid id, std::string text, models::Sender sender = models::Sender::user) {
    ZorbSpeechMessage m;
    m.id = id;
    m.text = std::move(text);
    m.sender = sender;
    m.createdAt = models::Date::now(loop.clock());
    return m;
  }
  std::vector<Message> shown() { return store->list().selectedConversation().messages; }

  std::optional<std::string> voiceConversation = "c1";
  bool voicePresented = true;
  std::vector<std::string> sent;
  runtime::PassthroughSubject<ZorbSpeechMessage> sentPublisher, removedPublisher, receivedPublisher;
  std::unique_ptr<VoiceTranscriptMirror> mirror;
};

TEST_F(VoiceTranscriptMirrorTest, UserTurnsAreAddedOnceAndCorrectedInPlace) {
  const auto id = foundation::Uuid::random();
  sentPublisher.send(speech(id, "hello"));
  sentPublisher.send(speech(id, "hello"));
  loop.runUntilIdle();
  ASSERT_EQ(shown().size(), 1u);
  const Message first = shown()[0];
  EXPECT_EQ(first.localID, id.uuidString());
  EXPECT_EQ(first.parentLocalID, "") << "the first turn of an empty conversation has no parent";
  EXPECT_FALSE(first.parentResponseID);
  EXPECT_TRUE(first.isVoice);
  EXPECT_EQ(first.mediaTypes, std::vector<std::string>{"audio"});
  EXPECT_EQ(sent, std::vector<std::string>{id.uuidString()});

  sentPublisher.send(speech(id, "hello there"));
  loop.runUntilIdle();
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].message, "hello there");
  EXPECT_EQ(sent.size(), 1u) << "a correction is not a new turn";
}

TEST_F(VoiceTranscriptMirrorTest, RepliesFollowTheirTurnAndUpdateByResponseID) {
  const auto user = foundation::Uuid::random();
  sentPublisher.send(speech(user, "hi"));
  auto reply = speech(foundation::Uuid::random(), "  Hello!\n", models::Sender::zorb);
  reply.responseID = "r1";
  reply.status = voice::RealtimeStatus::IN_PROGRESS;
  receivedPublisher.send(reply);
  loop.runUntilIdle();
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[1].message, "Hello!");
  EXPECT_EQ(shown()[1].parentLocalID, user.uuidString());
  EXPECT_EQ(shown()[1].state.which(), Message::State::Case::inProgress);

  // The same response under another speech id updates that message.
  auto more = speech(foundation::Uuid::random(), "Hello! How are you?", models::Sender::zorb);
  more.responseID = "r1";
  more.isFinished = true;
  receivedPublisher.send(more);
  loop.runUntilIdle();
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[1].message, "Hello! How are you?");
  EXPECT_EQ(shown()[1].state.which(), Message::State::Case::finished);
}

TEST_F(VoiceTranscriptMirrorTest, RepliesForOtherConversationsOrAfterDismissalAreNotAdded) {
  voiceConversation = "c2";
  receivedPublisher.send(speech(foundation::Uuid::random(), "elsewhere", models::Sender::zorb));
  loop.runUntilIdle();
  EXPECT_TRUE(shown().empty());

  voiceConversation = "c1";
  voicePresented = false;
  receivedPublisher.send(speech(foundation::Uuid::random(), "late", models::Sender::zorb));
  loop.runUntilIdle();
  EXPECT_TRUE(shown().empty());
}

TEST_F(VoiceTranscriptMirrorTest, EditsKeepChangesMadeMeanwhileToOtherConversations) {
  const auto otherLocalID = store->list().conversations().value()->at(1).localID;
  sentPublisher.send(speech(foundation::Uuid::random(), "hi"));
  // The store renames another conversation before the turn is mirrored.
  store->list().applyConversationChange(otherLocalID, [](models::Conversation& c) { c.title = "Renamed"; });
  loop.runUntilIdle();
  EXPECT_EQ(store->list().conversation(otherLocalID)->title, "Renamed");
  EXPECT_EQ(shown().size(), 1u);
}

TEST_F(VoiceTranscriptMirrorTest, RemovingAnUnknownTurnLeavesTheTree) {
  const auto id = foundation::Uuid::random();
  sentPublisher.send(speech(id, "hi"));
  loop.runUntilIdle();
  removedPublisher.send(speech(foundation::Uuid::random(), ""));
  loop.runUntilIdle();
  EXPECT_EQ(shown().size(), 1u);
  removedPublisher.send(speech(id, ""));
  loop.runUntilIdle();
  EXPECT_TRUE(shown().empty());
}

}  // namespace
}  // namespace zorb::shell
