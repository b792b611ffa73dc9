// The conversation store's edits by local id: what each changes, what each
// publishes on the list, the buffers and the throttled channels, and what a
// missing conversation or message does. Runs on virtual time.

#include <gtest/gtest.h>

#include "app/chat/history_fixture.h"
#include "platform/runtime/clock.h"

namespace zorb::chat::testing {
namespace {

using models::Message;

// An empty parentLocalID makes the message a root. The creation times are small numbers of seconds
// that just put the messages in order, such as 2 for the older reply and 3 for the newer one.
Message messageWith(std::string localID, std::string parentLocalID, models::Sender sender, double created) {
  Message m;
  m.localID = std::move(localID);
  m.parentLocalID = std::move(parentLocalID);
  m.sender = sender;
  m.createTime = models::Date::fromUnixSeconds(created);
  return m;
}

// Every test starts from the same small store and checks an edit through what its subscriptions
// have collected. Time is virtual: it moves when a test advances the loop, so throttles and time
// stamps behave the same on every run.
class ConversationEditsTest : public ::testing::Test {
 protected:
  // The work is in build() so that table-driven tests can call it again for each row. record_ is
  // not reset there; a test that counts events over several rows has to clear it itself.
  void SetUp() override { build(); }

  // A fresh store with the two conversations and nothing recorded yet.
  void build() {
    // The subscriptions to the previous store go first, before the collected values are emptied
    // and the store is replaced.
    subs_.clear();
    buffered_.clear();
    selectedSends_.clear();
    changed_.clear();
    store_ = ConversationsManager::create(loop_, noSession(), record_.services());
    // Two conversations: the selected one with a question, a reply and an
    // older reply on another branch; and a second one, not selected.
    Conversation::Fields fields;
    fields.conversationID = "server-1";
    // "old" and "r" are both replies to "q", so the tree has two branches. The shown trail is q,
    // r, and "old" can be reached through the tree alone.
    std::vector<Message> messages{
        messageWith("q", "", models::Sender::user, 1),
        messageWith("old", "q", models::Sender::zorb, 2),
        messageWith("r", "q", models::Sender::zorb, 3),
    };
    Conversation open(fields, messages, store_->context().now());
    Conversation other(Conversation::Fields{}, {messageWith("x", "", models::Sender::user, 1)}, store_->context().now());
    // The local ids are taken from the objects before they are copied into the list; the tests
    // address both conversations by them.
    openID_ = open.localID;
    otherID_ = other.localID;
    store_->list().replaceConversations({open, other});
    store_->list().select(openID_);
    // Lets the sends caused by the set-up finish before anything subscribes, so they are not
    // mistaken for effects of an edit.
    loop_.runUntilIdle();
    subs_.push_back(store_->list().conversations().sink([this](const ConversationListSnapshot&) { ++listSends_; }));
    subs_.push_back(store_->list().messageChangedBuffer().sink([this](const Message& m) { buffered_.push_back(m); }));
    subs_.push_back(
        store_->list().selectedConversationChangedBuffer().sink([this](const Conversation& c) { selectedSends_.push_back(c); }));
    subs_.push_back(store_->list().messageChanged().sink([this](const Message& m) { changed_.push_back(m); }));
    // Zeroed after subscribing, so the count leaves out a list delivered on subscription and any
    // sends left over from an earlier build().
    listSends_ = 0;
  }

  // Returns a copy, which later edits do not change. Both ids must be present, because the
  // conversation and the message are dereferenced after the lookup.
  Message stored(const std::string& conversationLocalID, const std::string& messageLocalID) {
    auto c = store_->list().conversation(conversationLocalID);
    EXPECT_TRUE(c);
    return *c->messageTree.message(messageLocalID);
  }

  // Declared before loop_, which is constructed from it; members are initialised in the order of
  // declaration.
  runtime::VirtualClock clock_;
  runtime::MainLoop loop_{clock_};
  StoreRecord record_;
  std::shared_ptr<ConversationsManager> store_;
  std::string openID_, otherID_;
  std::vector<runtime::Cancellable> subs_;
  int listSends_ = 0;
  std::vector<Message> buffered_;
  std::vector<Conversation> selectedSends_;
  std::vector<Message> changed_;
};

TEST_F(ConversationEditsTest, EachMessageEditChangesItsFieldInTheTreeAndTheShownTrail) {
  // This chunk carries a model response and nothing else, and the next one just a survey. The
  // "another payload" rows pass the first chunk to setters that read a different part, and expect
  // an empty value instead of leftovers from the model response.
  models::ResponseChunk chunk;
  chunk.modelResponse = models::ResponseChunk::Reply{.mediaTypes = {"image"}, .model = "zorb-3"};
  models::ResponseChunk survey;
  survey.survey = models::ResponseChunk::SurveyPayload{models::Survey{.title = "How was it?"}, "How was it?"};
  const models::AnyAddResponseRequest sent{models::searchOverrides(true), "sent text"};

  // Each row pairs an edit with a predicate on the edited message. The edit receives the store,
  // the conversation's local id and the message's local id, so one loop can run all of them.
  const struct {
    const char* name;
    std::function<void(ConversationsManager&, const std::string&, const std::string&)> edit;
    std::function<bool(const Message&)> holds;
  } cases[] = {
      {"loading state", [](auto& s, auto& c, auto& m) { s.edits().setMessageLoadingState(c, m, Message::State::LoadingState::uploadingFiles); },
       [](const Message& m) { return m.state == Message::State::loading(Message::State::LoadingState::uploadingFiles); }},
      {"cancelled", [](auto& s, auto& c, auto& m) { s.edits().setMessageState(c, m, Message::State::cancelled(), "server-1"); },
       [](const Message& m) { return m.state.is(Message::State::Case::cancelled); }},
      {"reasoning", [](auto& s, auto& c, auto& m) { s.edits().markMessageReasoningUnified(c, m); },
       [](const Message& m) { return m.isReasoningUnified; }},
      {"brontal", [](auto& s, auto& c, auto& m) { s.edits().markMessageBrontal(c, m); }, [](const Message& m) { return m.isBrontal; }},
      {"function call", [](auto& s, auto& c, auto& m) { s.edits().markMessageFunctionCallModel(c, m); },
       [](const Message& m) { return m.isFunctionCallModel; }},
      {"partial", [](auto& s, auto& c, auto& m) { s.edits().markMessagePartial(c, m); }, [](const Message& m) { return m.isPartial; }},
      {"first token", [](auto& s, auto& c, auto& m) { s.edits().markFirstTokenAppeared(c, m); },
       [](const Message& m) { return m.firstTokenAppearDate.has_value(); }},
      {"aspect ratio", [](auto& s, auto& c, auto& m) { s.edits().setImageGenerationTargetAspectRatio(c, m, 16.0, 9.0); },
       [](const Message& m) { return m.imageGenerationTargetAspectRatio == 16.0 / 9.0; }},
      {"response id", [](auto& s, auto& c, auto& m) { s.edits().setMessageResponseID(c, m, "resp-9"); },
       [](const Message& m) { return m.responseID == "resp-9"; }},
      {"parent response id", [](auto& s, auto& c, auto& m) { s.edits().setMessageParentResponseID(c, m, "resp-8"); },
       [](const Message& m) { return m.parentResponseID == "resp-8"; }},
      {"model", [chunk](auto& s, auto& c, auto& m) { s.edits().setModelFromModelResponse(c, m, chunk); },
       [](const Message& m) { return m.model == "zorb-3"; }},
      {"media types", [chunk](auto& s, auto& c, auto& m) { s.edits().setMediaTypesFromModelResponse(c, m, chunk); },
       [](const Message& m) { return m.mediaTypes == std::vector<std::string>{"image"}; }},
      {"another payload's default", [chunk](auto& s, auto& c, auto& m) { s.edits().setMediaTypesFromUserResponse(c, m, chunk); },
       [](const Message& m) { return m.mediaTypes.empty(); }},
      {"survey", [survey](auto& s, auto& c, auto& m) { s.edits().setMessageSurvey(c, m, survey); },
       [](const Message& m) { return m.survey && m.survey->title == "How was it?"; }},
      {"another payload's survey", [chunk](auto& s, auto& c, auto& m) { s.edits().setMessageSurvey(c, m, chunk); },
       [](const Message& m) { return !m.survey; }},
      {"sent request", [sent](auto& s, auto& c, auto& m) { s.edits().setSentAddResponseRequest(c, m, sent); },
       [](const Message& m) { return m.sentAddResponseRequest && m.sentAddResponseRequest->message == "sent text"; }},
      {"any change", [](auto& s, auto& c, auto& m) { s.edits().updateMessage(c, m, [](Message& x) { x.message = "edited"; }); },
       [](const Message& m) { return m.message == "edited"; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new store for each row, so the counts below start from zero and no field set by an earlier
    // row can satisfy a predicate.
    build();
    c.edit(*store_, openID_, "r");
    const Message inTree = stored(openID_, "r");
    EXPECT_TRUE(c.holds(inTree));
    const auto conversation = *store_->list().conversation(openID_);
    // The trail in messages and the tree are read separately, so an edit that reached one and not
    // the other would show here.
    EXPECT_EQ(conversation.messages.back(), inTree);
    // One edit must give exactly one send on the message buffer, the list and the selected
    // conversation. That also holds for the rows whose chunk has nothing to offer.
    ASSERT_EQ(buffered_.size(), 1u);
    EXPECT_EQ(buffered_[0], inTree);
    EXPECT_EQ(listSends_, 1);
    ASSERT_EQ(selectedSends_.size(), 1u);
    // The send must already carry the edited conversation, not its state from before the edit.
    EXPECT_EQ(selectedSends_[0], conversation);
  }
}

TEST_F(ConversationEditsTest, ABurstOfEditsReachesMessageChangedThrottledWithItsLastValue) {
  // Twenty edits 10 ms apart cover 200 ms of virtual time.
  for (int i = 0; i < 20; ++i) {
    store_->edits().updateMessage(openID_, "r", [i](Message& m) { m.message = "token " + std::to_string(i); });
    loop_.advance(std::chrono::milliseconds(10));
  }
  // Gives the throttles time to deliver the value they are still holding. Without it "token 19"
  // might not have arrived yet.
  loop_.advance(std::chrono::seconds(1));
  // The buffer is not throttled and gets every edit, while messageChanged may skip values in
  // between as long as the last one comes through.
  EXPECT_EQ(buffered_.size(), 20u);
  ASSERT_FALSE(changed_.empty());
  EXPECT_LT(changed_.size(), 10u);  // 0.2 s of edits: a few through each throttle
  EXPECT_EQ(changed_.back().message, "token 19");
}

TEST_F(ConversationEditsTest, AnEditOfAnotherBranchChangesTheTreeOnly) {
  // "old" is not on the shown trail, so the trail must still be q, r afterwards. The message
  // buffer announces the edit all the same.
  store_->edits().markMessagePartial(openID_, "old");
  EXPECT_TRUE(stored(openID_, "old").isPartial);
  const auto conversation = *store_->list().conversation(openID_);
  ASSERT_EQ(conversation.messages.size(), 2u);
  EXPECT_EQ(conversation.messages.back().localID, "r");
  EXPECT_EQ(buffered_.size(), 1u);
}

TEST_F(ConversationEditsTest, MissingConversationOrMessageIsLoggedAndChangesNothing) {
  // A copy of the list itself, not of the snapshot pointer, so the later comparison is by content.
  const auto before = *store_->list().conversations().value();
  // With an unknown conversation the edit ends at the warning and the list is not published.
  // Message edits and conversation edits word that warning differently.
  store_->edits().markMessagePartial("no-such-conversation", "r");
  store_->edits().setConversationTitle("no-such-conversation", "x");
  EXPECT_TRUE(record_.hasLine("[edit message] no conversation for no-such-conversation", telemetry::LogLevel::warning));
  EXPECT_TRUE(record_.hasLine("No conversation for ID no-such-conversation", telemetry::LogLevel::warning));
  EXPECT_EQ(listSends_, 0);

  // Here the conversation exists and just the message is missing. An error is logged and no
  // message is announced, but the list and the selected conversation are still sent once.
  store_->edits().markMessagePartial(openID_, "no-such-message");
  EXPECT_TRUE(record_.hasLine("Edit failed for no-such-message", telemetry::LogLevel::error));
  EXPECT_EQ(*store_->list().conversations().value(), before);
  EXPECT_TRUE(buffered_.empty());
  EXPECT_EQ(listSends_, 1);  // republished unchanged
  EXPECT_EQ(selectedSends_.size(), 1u);

  store_->edits().markMessagePartial(otherID_, "x");  // not selected: no selected-conversation send
  EXPECT_EQ(selectedSends_.size(), 1u);
  EXPECT_EQ(listSends_, 2);
}

TEST_F(ConversationEditsTest, AFailureIsReportedOnceWithTheEventOfItsKind) {
  // The two errors differ in kind and in text. The backend one also speaks of moderated content,
  // which has to mark the generated images as moderated; the connection one must not.
  const struct {
    const char* name;
    Error error;
    const char* event;
    bool moderated;
  } cases[] = {
      {"server", Error("backend", "Content Moderated: not allowed"), "chat_message_error", true},
      {"client", Error("connection", "The network connection was lost."), "chat_message_client_error", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    build();
    // build() leaves record_ alone, so the first row's event and points would otherwise be counted
    // again in the second.
    record_.events.clear();
    record_.satisfactionPoints.clear();
    // Two images are put in first, so that the moderation mark has to reach the whole list and not
    // just its first element.
    store_->edits().updateMessage(openID_, "r", [](Message& m) { m.generatedImages.resize(2); });
    store_->edits().setMessageState(openID_, "r", Message::State::failed(c.error), "server-1");
    const Message failed = stored(openID_, "r");
    EXPECT_TRUE(failed.state.is(Message::State::Case::failed));
    EXPECT_EQ(failed.generatedImages[0].moderated && failed.generatedImages[1].moderated, c.moderated);
    EXPECT_TRUE(record_.hasLine("reached message error: " + c.error.message(), telemetry::LogLevel::error));
    // A single event for the failure, and an ASSERT because the next lines index it.
    ASSERT_EQ(record_.events.size(), 1u);
    EXPECT_EQ(record_.events[0].name, c.event);
    EXPECT_EQ((*record_.events[0].properties)["conversationId"], telemetry::AnalyticsValue(std::string("server-1")));
    EXPECT_TRUE(record_.satisfactionPoints.empty());  // taken off when the loop turns
    loop_.runUntilIdle();
    EXPECT_EQ(record_.satisfactionPoints, std::vector<int>{-2});
  }
}

TEST_F(ConversationEditsTest, TheFirstResponseIDEndsTheWaitForAResponse) {
  store_->tasks().appendConversationLocalID(openID_, ConversationIDList::waitingForResponse);
  // The same id is added twice on purpose. The first response id takes one entry out, leaving 1;
  // if the second response id also took one out, the count would fall to 0, whereas a single entry
  // at the start could not show the difference.
  store_->tasks().appendConversationLocalID(openID_, ConversationIDList::waitingForResponse);
  loop_.runUntilIdle();
  store_->edits().setZorbMessageResponseID(openID_, "r", "resp-1");
  loop_.runUntilIdle();
  EXPECT_EQ(store_->tasks().waitingForResponseLocalIDs().value().size(), 1u);
  // A later id still overwrites the stored one, but the wait has already ended and the waiting
  // list stays as it is.
  store_->edits().setZorbMessageResponseID(openID_, "r", "resp-2");
  loop_.runUntilIdle();
  EXPECT_EQ(store_->tasks().waitingForResponseLocalIDs().value().size(), 1u);
  EXPECT_EQ(stored(openID_, "r").responseID, "resp-2");
}

TEST_F(ConversationEditsTest, ConversationEditsChangeTheirFieldAndTellTheSelectedConversationOnly) {
  store_->edits().setConversationTitle(openID_, "Title");
  store_->edits().updateConversationID(openID_, "server-2");
  store_->edits().markConversationAsAudio(openID_);
  // Moves the clock away from the creation time, so that a modifyTime equal to now() can only come
  // from touchConversation(). The clock then stands still, which makes the exact comparison
  // possible.
  loop_.advance(std::chrono::seconds(5));
  store_->edits().touchConversation(openID_);
  auto c = *store_->list().conversation(openID_);
  EXPECT_EQ(c.title, "Title");
  EXPECT_EQ(c.conversationID, "server-2");
  EXPECT_EQ(c.mediaTypes, std::vector<std::string>{"audio"});
  EXPECT_EQ(c.modifyTime, store_->context().now());
  // Three field edits and the touch make four sends on each channel.
  EXPECT_EQ(selectedSends_.size(), 4u);
  EXPECT_EQ(listSends_, 4);

  // The change does nothing and the conversation is not selected, so the list count goes from 4 to
  // 5 and the selected-conversation count stays at 4.
  store_->edits().updateConversation(otherID_, [](Conversation&) {});  // a read republishes all the same
  EXPECT_EQ(listSends_, 5);
  EXPECT_EQ(selectedSends_.size(), 4u);
  EXPECT_TRUE(buffered_.empty());
}

TEST_F(ConversationEditsTest, ReplacingAMessageRebuildsTheTrailWithoutAnnouncingIt) {
  Message regenerated = messageWith("r2", "q", models::Sender::zorb, 4);
  // "r" leaves the tree and "r2" takes its place under "q", so the trail becomes q, r2.
  store_->edits().replaceMessage(openID_, stored(openID_, "r"), regenerated);
  auto c = *store_->list().conversation(openID_);
  EXPECT_FALSE(c.messageTree.message("r"));
  ASSERT_EQ(c.messages.size(), 2u);
  EXPECT_EQ(c.messages[1].localID, "r2");

  // Without an old message the call just inserts. "r3" names "r2" as its parent, so it extends the
  // trail to q, r2, r3.
  store_->edits().replaceMessage(openID_, std::nullopt, messageWith("r3", "r2", models::Sender::user, 5));
  c = *store_->list().conversation(openID_);
  ASSERT_EQ(c.messages.size(), 3u);
  EXPECT_EQ(c.messages[2].localID, "r3");
  // Replacing publishes the list, once per call, but does not go through the message buffer as the
  // field edits do.
  EXPECT_TRUE(buffered_.empty());
  EXPECT_EQ(listSends_, 2);
}

TEST_F(ConversationEditsTest, GuidanceAcknowledgementKeepsTheFirstLinesOfThinking) {
  // The blank line and the spaces around "two" are there to be dropped. With 1 as the last
  // argument, "one" and "two" are kept and trimmed, "three" and "four" go, and the acknowledgement
  // follows on its own line.
  store_->edits().updateMessage(openID_, "r", [](Message& m) { m.thinkingMessage = "one\n\n two \nthree\nfour"; });
  store_->edits().applyGuidanceAcknowledgement(openID_, "r", 1);
  EXPECT_EQ(stored(openID_, "r").thinkingMessage, "one\ntwo\nOk, I've implemented your guidance.\n");
  // A message without any thinking text must stay without it; the acknowledgement is not written
  // into an absent value.
  store_->edits().updateMessage(openID_, "old", [](Message& m) { m.thinkingMessage.reset(); });
  store_->edits().applyGuidanceAcknowledgement(openID_, "old", 1);
  EXPECT_FALSE(stored(openID_, "old").thinkingMessage);
}

}  // namespace
}  // namespace zorb::chat::testing
