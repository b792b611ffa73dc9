// Voice mode through the main view model, on a real voice session over
// scripted sockets: the start delay and a close during it, one session per
// conversation, keeping or dropping the voice conversation, a companion's
// new conversation, and sidebar picks that move or end voice mode.
#include <gtest/gtest.h>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/main/main_screen_fixture.h"
#include "app/voice/session/voice_manager.h"

namespace zorb::shell {
namespace {

using namespace std::chrono_literals;
using chat::testing::savedConversation;
using voice::VoiceModeEntryPoint;
using websocket::WebSocketEvent;

class MainVoiceModeTest : public testing::MainScreenFixture {
 protected:
  // Set before any test makes its model, so the voice configuration is there when voice mode first
  // reads it.
  MainVoiceModeTest() { setFlags(voiceFlags()); }

  // The selected conversation, listed with a server id.
  models::Conversation selectSaved(const std::string& id) {
    // Replaces the whole list, so earlier conversations are gone afterwards. A test that needs two
    // of them fills the list itself.
    auto c = savedConversation(id, models::Date::now(loop.clock()));
    store->list().replaceConversations({c});
    store->list().select(c.localID);
    loop.runUntilIdle();
    return c;
  }
  // Plays the server's side: the connection opens, then a finished transcription of the user's
  // speech arrives. It needs a socket, so voice mode must have started before the call.
  void userSays(const std::string& text) {
    sockets.latest()->deliver(WebSocketEvent::Connected{});
    sockets.latest()->deliver(WebSocketEvent::Text{
        foundation::Json{{"type", "conversation.item.input_audio_transcription.completed"}, {"transcript", text}}.dump()});
    loop.runUntilIdle();
  }
};

// The wait is 300 ms: after the avatar start there is no socket at 299 ms and one at 301 ms. The
// first start is closed after 200 ms, and the second that follows is far more than the rest of the
// wait, so a start that survived the close would have opened a socket.
TEST_F(MainVoiceModeTest, SlowEntryPointsWaitAndACloseDuringTheWaitCancelsTheStart) {
  auto model = makeModel();
  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::inputbar);
  EXPECT_TRUE(model->presentation().isVoicePresented().value()) << "presented at once";
  EXPECT_TRUE(model->voiceMode().isStartingVoiceMode());
  loop.advance(200ms);
  EXPECT_EQ(sockets.count(), 0u);

  // Closing must undo more than the presentation: the pending start would otherwise fire about 100
  // ms later and open a call behind a closed screen.
  model->voiceMode().closeAudioMode(false);
  EXPECT_FALSE(model->presentation().isVoicePresented().value());
  loop.advance(1s);
  EXPECT_EQ(sockets.count(), 0u) << "the voice session must not start once the screen is gone";
  EXPECT_TRUE(eventsNamed("voice_mode_start_call").empty());

  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::avatar);
  loop.advance(299ms);
  EXPECT_EQ(sockets.count(), 0u);
  loop.advance(2ms);
  EXPECT_EQ(sockets.count(), 1u);
  ASSERT_EQ(eventsNamed("voice_mode_start_call").size(), 1u);
  EXPECT_EQ(eventsNamed("voice_mode_start_call")[0].properties["source"], "startNewAudioConversation(entryPoint:)");
  // The entry point is that of the second start; nothing of the cancelled one is left.
  EXPECT_EQ(voice->entryPoint(), VoiceModeEntryPoint::avatar);
  EXPECT_TRUE(users->get(chat::keys::avatarsIntroPromoDismissed));
  EXPECT_TRUE(users->get(chat::keys::lastUserVoiceModeSession));
}

TEST_F(MainVoiceModeTest, AStartStillWaitingWhenTheMainViewModelGoesIsDropped) {
  auto model = makeModel();
  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::inputbar);
  // A weak pointer, so the test itself does not keep the model alive. That it expires after
  // reset() proves that the waiting start holds no owning reference either.
  std::weak_ptr<MainViewModel> gone = model;
  model.reset();
  ASSERT_TRUE(gone.expired());
  // Well past the 300 ms wait, so a start that was merely late would show.
  loop.advance(1s);
  EXPECT_FALSE(voice) << "no voice session is made for a main screen that is gone";
  EXPECT_TRUE(eventsNamed("voice_mode_start_call").empty());
}

TEST_F(MainVoiceModeTest, ASecondStartForTheSameConversationKeepsTheSession) {
  auto model = makeModel();
  selectSaved("c1");
  // The top bar is an entry point without a delay: running the loop until idle is enough, and the
  // clock does not move.
  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::topbar);
  loop.runUntilIdle();
  ASSERT_EQ(sockets.count(), 1u);
  EXPECT_EQ(voice->conversationId(), "c1");
  EXPECT_EQ(model->voiceMode().previousConversationId(), "c1");
  EXPECT_EQ(model->voiceChoices().previousVoiceName().value(), "Ara") << "no voice chosen: the first configured one";

  // The same call for the same conversation. A restart would show as a second socket, so the count
  // of 1 is the real check here.
  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::topbar);
  loop.runUntilIdle();
  EXPECT_EQ(sockets.count(), 1u);
  EXPECT_TRUE(voice->isActiveSession());
}

TEST_F(MainVoiceModeTest, AVoiceConversationInWhichNobodySpokeLeavesNothingBehind) {
  auto model = makeModel();
  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::topbar);
  loop.runUntilIdle();
  // The voice session created the conversation on the server.
  voice->messageChannels().createdConversationPublisher().send("voice-1");
  // The id reaches the selected conversation only once the loop has run.
  loop.runUntilIdle();
  EXPECT_EQ(store->list().selectedConversation().conversationID, "voice-1");
  EXPECT_EQ(model->voiceMode().previousConversationId(), "voice-1");

  // Nobody spoke, so the selected conversation has no messages. Closing takes back the server id
  // it got a moment ago, both in the list and in the voice session, and an empty voice
  // conversation does not stay behind.
  model->voiceMode().closeAudioMode(false);
  EXPECT_FALSE(store->list().selectedConversation().conversationID) << "the empty conversation's id is dropped";
  EXPECT_FALSE(voice->conversationId());
  EXPECT_FALSE(voice->isActiveSession());
  EXPECT_EQ(activeTimes, 1);
  EXPECT_FALSE(model->presentation().isFullscreenModeEnabled().value());
}

TEST_F(MainVoiceModeTest, ASpokenConversationIsKeptRefreshedAndMarkedAsAudio) {
  auto model = makeModel();
  selectSaved("c1");
  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::topbar);
  loop.runUntilIdle();
  userSays("hello there");
  // Stops here if the words did not arrive. Without a message the close below would take the path
  // for unspoken conversations and the later checks would mean nothing.
  ASSERT_FALSE(voice->conversation().messages().empty());
  ASSERT_EQ(store->list().selectedConversation().messages.size(), 1u) << "mirrored into the chat";

  // Here the conversation has a message, so its server id survives the close.
  model->voiceMode().closeAudioMode(true);
  EXPECT_EQ(store->list().selectedConversation().conversationID, "c1");
  EXPECT_EQ(users->get(chat::keys::lastCompanionState), models::AppScreenState::companionChat);
  // The refresh comes two seconds after the close: at 1.9 s the media types are still empty, at
  // 2.1 s they hold "audio".
  loop.advance(1900ms);
  EXPECT_TRUE(store->list().selectedConversation().mediaTypes.empty());
  loop.advance(200ms);
  // Reaching the time only starts the refresh; running the loop lets its remaining steps finish
  // before the result is read.
  loop.runUntilIdle();
  EXPECT_EQ(store->list().selectedConversation().mediaTypes, std::vector<std::string>{"audio"});
}

TEST_F(MainVoiceModeTest, ARefreshIsSkippedWhenTheUserMovedOn) {
  auto model = makeModel();
  auto first = savedConversation("c1", models::Date::now(loop.clock()));
  auto second = savedConversation("c2", models::Date::now(loop.clock()));
  store->list().replaceConversations({first, second});
  store->list().select(first.localID);
  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::topbar);
  loop.runUntilIdle();
  userSays("hi");
  model->voiceMode().closeAudioMode(false);
  // Picked before the two seconds are over. The refresh then finds another conversation selected
  // and must mark neither: not c1, which the user left, nor c2, in which no call took place.
  store->list().select(second.localID);
  loop.advance(3s);
  loop.runUntilIdle();
  EXPECT_TRUE(store->list().conversation(first.localID)->mediaTypes.empty());
  EXPECT_TRUE(store->list().conversation(second.localID)->mediaTypes.empty());
}

// A history page for a new account lists nothing, so the empty selected
// conversation gives way to a fresh one that the transcript has not been
// told of; the voice session's server id then goes into the list alone.
// Announced, the transcript would start over on an empty conversation the
// server knows and show its loading indicator until the first message.
TEST_F(MainVoiceModeTest, TheServerIdOfAVoiceConversationIsListedWithoutAnnouncingTheConversationAgain) {
  auto model = makeModel();
  store->list().replaceConversations({});
  // Copied before voice mode starts, so that its local id can show later that the same
  // conversation received the server id and no other took its place.
  const models::Conversation fresh = store->list().selectedConversation();
  loop.runUntilIdle();
  std::vector<models::Conversation> announced;
  // Subscribed after the loop has settled and before the start, so the list holds only what voice
  // mode itself sets off.
  auto watching = store->list().selectedConversationChanged().sink(
      [&](const models::Conversation& c) { announced.push_back(c); });
  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::topbar);
  loop.runUntilIdle();
  voice->messageChannels().createdConversationPublisher().send("voice-1");
  // Gives delayed deliveries time to arrive, so a late announcement would be caught as well.
  loop.advance(1s);
  loop.runUntilIdle();

  const models::Conversation selected = store->list().selectedConversation();
  EXPECT_EQ(selected.localID, fresh.localID);
  EXPECT_EQ(selected.conversationID, "voice-1");
  EXPECT_EQ(store->list().conversation(fresh.localID)->conversationID, "voice-1") << "listed with its server id";
  // Announcements as such are allowed, also none at all. What must not appear is one that carries
  // the server id.
  for (const auto& c : announced) EXPECT_FALSE(c.conversationID) << "the transcript is not told of it anew";
  EXPECT_EQ(model->voiceMode().previousConversationId(), "voice-1");
}

TEST_F(MainVoiceModeTest, ACompanionsFirstConversationIsNamedAndRemembered) {
  withCompanions = true;
  auto model = makeModel();
  store->list().selectCompanion("mirel");
  // Called directly, without a voice session, so the test covers just the bookkeeping for a new
  // server id while a companion is selected.
  model->voiceMode().handleCreatedConversation("friend-1");
  loop.runUntilIdle();
  const auto friends = users->get(chat::keys::friendsConversations);
  // Stops on an empty list, because friends[0] would then be out of bounds.
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0].avatarID, "mirel");
  EXPECT_EQ(friends[0].conversationID, "friend-1");
  EXPECT_EQ(store->list().selectedConversation().conversationID, "friend-1");

  // A second conversation of the same companion is not added again.
  model->voiceMode().handleCreatedConversation("friend-2");
  // The three places part ways here: the companion's entry and the selected conversation keep
  // "friend-1", while the voice mode's previous id moves on to "friend-2".
  EXPECT_EQ(users->get(chat::keys::friendsConversations).size(), 1u);
  EXPECT_EQ(store->list().selectedConversation().conversationID, "friend-1") << "a saved id stays";
  EXPECT_EQ(model->voiceMode().previousConversationId(), "friend-2");
}

TEST_F(MainVoiceModeTest, SidebarPicksMoveVoiceModeButEndACompanionCall) {
  auto model = makeModel();
  auto first = selectSaved("c1");
  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::topbar);
  loop.runUntilIdle();
  ASSERT_EQ(sockets.count(), 1u);

  // The same conversation: nothing restarts.
  model->navigation().handleSidebarConversationSelection(first);
  loop.runUntilIdle();
  EXPECT_EQ(sockets.count(), 1u);

  auto other = savedConversation("c2", models::Date::now(loop.clock()));
  store->list().replaceConversations({first, other});
  // Selected in the store before the handler is told, the order each of the two changing picks in
  // this test follows.
  store->list().select(other.localID);
  model->navigation().handleSidebarConversationSelection(other);
  loop.runUntilIdle();
  EXPECT_EQ(sockets.count(), 2u) << "voice mode goes on in the picked conversation";
  EXPECT_EQ(voice->conversationId(), "c2");
  // The new session records the switch as its entry point and not the top bar, where the first one
  // began.
  EXPECT_EQ(voice->entryPoint(), VoiceModeEntryPoint::changedConversation);

  // A companion's conversation: the call ends instead of moving.
  users->set(chat::keys::friendsConversations, {models::FriendConversation{"mirel", "c2"}});
  // What decides is the conversation the call runs in: c2 now belongs to a companion, while the
  // picked c1 is an ordinary one. The call ends and no third socket opens.
  store->list().select(first.localID);
  model->navigation().handleSidebarConversationSelection(first);
  loop.runUntilIdle();
  EXPECT_FALSE(model->presentation().isVoicePresented().value());
  EXPECT_FALSE(voice->isActiveSession());
  EXPECT_EQ(sockets.count(), 2u);
}

TEST_F(MainVoiceModeTest, OpeningTheSelectedConversationLeavesVoiceModeAlone) {
  auto model = makeModel();
  selectSaved("c1");
  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::topbar);
  loop.runUntilIdle();
  // The task is started on the same loop and driven by it, so the result can be read once the loop
  // is idle. As c1 is already selected, opening it must not close the call.
  auto open = runtime::spawn(loop, model->navigation().openConversation("c1"));
  loop.runUntilIdle();
  EXPECT_TRUE(voice->isActiveSession());
}

// Another conversation opened (from the history, a shared link) while no
// voice conversation runs leaves the selected one as the server lists it,
// also an empty one: its server id dropped, the history would lose a
// conversation the server still lists. A voice conversation that runs and
// in which nobody spoke is still dropped.
TEST_F(MainVoiceModeTest, OpeningAnotherConversationWithoutAVoiceConversationKeepsTheEmptyOneListed) {
  auto model = makeModel();
  selectSaved("c1");
  auto open = runtime::spawn(loop, model->navigation().openConversation("c2"));
  loop.runUntilIdle();
  // c1 has no messages and no call was made in it. Being empty is therefore not enough to lose the
  // server id.
  EXPECT_TRUE(store->list().conversationWithServerID("c1")) << "the empty conversation lost its server id";

  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::topbar);
  loop.runUntilIdle();
  // The condition that differs from the first opening: a call is now active. Without this check, a
  // failed start would make the last expectation misleading.
  ASSERT_TRUE(voice->isActiveSession());
  // The same request as before with c1 still empty. This time the running call makes it an
  // unspoken voice conversation, and its server id is dropped.
  auto again = runtime::spawn(loop, model->navigation().openConversation("c2"));
  loop.runUntilIdle();
  EXPECT_FALSE(store->list().conversationWithServerID("c1")) << "the unspoken voice conversation stays";
}

TEST_F(MainVoiceModeTest, TheVoiceSessionIsMadeAtItsFirstUse) {
  auto model = makeModel();
  loop.runUntilIdle();
  // Making the view model and letting its first work finish is not a use of voice mode, so the
  // pointer is still empty here.
  EXPECT_FALSE(voice) << "no voice session before voice mode is used";
  model->voiceMode().startNewAudioConversation(VoiceModeEntryPoint::topbar);
  loop.runUntilIdle();
  EXPECT_TRUE(voice);
}

TEST_F(MainVoiceModeTest, ASignedInUserWhoAskedForItStartsInVoiceMode) {
  // Stored before either model is made, so both see the same wish and only the sign-in state tells
  // them apart.
  users->set(chat::keys::openAppInVoiceMode, true);
  {
    signedIn = false;
    // Lives in its own block, so this model is gone before the signed-in one is made and cannot
    // take part in the second half.
    auto anonymous = makeModel();
    loop.runUntilIdle();
    EXPECT_FALSE(anonymous->presentation().isVoicePresented().value());
  }
  signedIn = true;
  auto model = makeModel();
  loop.runUntilIdle();
  // The test makes no start call: making the model and running the loop is enough to present voice
  // mode.
  EXPECT_TRUE(model->presentation().isVoicePresented().value());
  EXPECT_EQ(voice->entryPoint(), VoiceModeEntryPoint::appLaunch);
}

}  // namespace
}  // namespace zorb::shell
