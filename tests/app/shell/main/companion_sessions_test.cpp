// Companion sessions through the main view model: a call on the companions
// page, a repeated request, a request elsewhere that leaves companion mode,
// the text chat, the 18+ gate, the resources wait, the end report and
// forgetting a companion's conversation.
#include <gtest/gtest.h>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/chat/user/voice_settings.h"
#include "app/shell/main/main_screen_fixture.h"
#include "app/voice/session/voice_manager.h"

namespace zorb::shell {
namespace {

using namespace std::chrono_literals;
using appui::SidebarLayout;
using models::CompanionPresentationSource;

// Sets the voice flags and turns companions on before a test makes its model. A test that needs
// other flags calls setFlags() again before makeModel().
class CompanionSessionsTest : public testing::MainScreenFixture {
 protected:
  CompanionSessionsTest() {
    setFlags(voiceFlags());
    withCompanions = true;
  }
  // Runs the request to its end; its result.
  Result<void> run(runtime::Task<Result<void>> request) {
    // Spawns the request, lets it go as far as it can, then moves the virtual clock one second for
    // steps that wait on a timer. A request that waits for something from outside, such as a birth
    // year or a download, would not finish here, so those tests spawn it themselves.
    auto handle = runtime::spawn(loop, std::move(request));
    loop.runUntilIdle();
    loop.advance(1s);
    EXPECT_TRUE(handle.isDone());
    // The result is read only from a finished task; otherwise an error stands in, so the caller's
    // own check fails too.
    return handle.isDone() ? handle.result() : Result<void>(Error("test", "not done"));
  }
};

TEST_F(CompanionSessionsTest, ACallOnTheCompanionsPageSelectsLoadsAndStartsVoice) {
  auto model = makeModel();
  // The page has to be set before the request. A call asked for while another page is shown ends
  // with no companion selected, as the next test shows.
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::companions);
  ASSERT_TRUE(run(model->companionSessions().startCompanionCallByID("mirel", std::nullopt,
                                                                    CompanionPresentationSource::companionsTab))
                  .ok());
  EXPECT_EQ(store->list().selectedCompanionID().value(), "mirel");
  // The state is stored in the user's settings as well as shown, and so is the companion's voice
  // below.
  EXPECT_EQ(users->get(chat::keys::lastCompanionState), models::AppScreenState::companionCall);
  EXPECT_EQ(users->get(chat::keys::voiceModeSelectedVoice), "v-mirel");
  EXPECT_TRUE(model->presentation().isVoicePresented().value());
  EXPECT_TRUE(voice->isActiveSession());
  EXPECT_EQ(voice->entryPoint(), voice::VoiceModeEntryPoint::avatar);
  // The order matters: what was there before is unloaded and stopped first, and only then is the
  // character loaded and its animation started.
  EXPECT_EQ(companions.calls, (std::vector<std::string>{"no follow-up", "unload", "stop controller", "load character",
                                                        "start animation"}));
  ASSERT_EQ(eventsNamed("companion_conversation_started").size(), 1u);
  // A copy of the properties, taken after the assertion that exactly one such event exists, since
  // indexing an empty list would be undefined.
  const auto started = eventsNamed("companion_conversation_started")[0].properties;
  EXPECT_EQ(started["character"], "mirel");
  // No follow-up was passed with the request, and the event says so with an explicit null.
  EXPECT_TRUE(started["followUpID"].is_null());
  EXPECT_EQ(started["source"], "companionsTab");
  EXPECT_EQ(eventsNamed("avatar_tapped").size(), 1u);
  EXPECT_FALSE(model->companionSessions().isLoadingAvatar().value());
  EXPECT_FALSE(model->companionSessions().isStartingCompanionSession());

  // The call is on: asking again does nothing more.
  companions.calls.clear();
  // The qualifier is needed because the new local name already hides the fixture's member inside
  // its own initializer.
  const auto sockets = this->sockets.count();
  ASSERT_TRUE(run(model->companionSessions().startCompanionCallByID("mirel", std::nullopt,
                                                                    CompanionPresentationSource::companionsTab))
                  .ok());
  EXPECT_TRUE(companions.calls.empty());
  EXPECT_EQ(this->sockets.count(), sockets);
  // The start event counts requests, not sessions: the second one is reported although nothing was
  // loaded and no socket was opened.
  EXPECT_EQ(eventsNamed("companion_conversation_started").size(), 2u);
}

TEST_F(CompanionSessionsTest, ACallAskedForElsewhereLeavesCompanionModeAndKeepsTheRememberedConversation) {
  auto model = makeModel();
  model->navigation().setLastConversationId("remembered");
  // Another companion is selected first, so the empty selection at the end shows that companion
  // mode was really left and not merely never entered.
  store->list().selectCompanion("tolbek");
  ASSERT_TRUE(run(model->companionSessions().startCompanionCallByID("mirel", std::nullopt,
                                                                    CompanionPresentationSource::deepLink))
                  .ok());
  // The request itself succeeds; leaving companion mode is an outcome here, not an error.
  EXPECT_FALSE(store->list().selectedCompanionID().value());
  EXPECT_FALSE(model->presentation().isVoicePresented().value());
  EXPECT_EQ(model->navigation().lastConversationId(), "remembered");
  // What stays selected is an empty conversation, while the remembered id above still names the
  // earlier one.
  EXPECT_TRUE(store->list().selectedConversation().messages.empty());
}

TEST_F(CompanionSessionsTest, ATextRequestOpensTheCompanionsChat) {
  // Only tolbek has a stored conversation, so the request for mirel must open her chat without one
  // and must not fall back on his.
  users->set(chat::keys::friendsConversations, {models::FriendConversation{"tolbek", "friend-t"}});
  auto model = makeModel();
  // The model asks for this through a hook that reads the field on each call, so setting it after
  // makeModel() still takes effect.
  temporaryChat = true;
  ASSERT_TRUE(
      run(model->companionSessions().startCompanionChatByID("mirel", CompanionPresentationSource::sidebar)).ok());
  EXPECT_EQ(store->list().selectedCompanionID().value(), "mirel");
  EXPECT_EQ(users->get(chat::keys::lastCompanionState), models::AppScreenState::companionChat);
  EXPECT_FALSE(model->presentation().isVoicePresented().value());
  // Just the clearing steps of a call: a text chat loads no character and starts no animation.
  EXPECT_EQ(companions.calls, (std::vector<std::string>{"no follow-up", "unload", "stop controller"}));
}

TEST_F(CompanionSessionsTest, AnAdultCompanionNeedsAKnownBirthYearOfEighteen) {
  auto model = makeModel();
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::companions);
  std::vector<session::ShowAgeVerificationOptions> asked;
  // Empty values are skipped, so withdrawing a prompt is not counted as a second one.
  auto prompt = ageRequests.sink([&](const auto& o) {
    if (o) asked.push_back(*o);
  });
  // Spawned rather than passed to run(), because the request stops at the age question and cannot
  // finish until the test answers.
  auto request = runtime::spawn(loop, model->companionSessions().startCompanionCallByID(
                                          "bad_tolbek", std::nullopt, CompanionPresentationSource::avatarBanner));
  loop.runUntilIdle();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].minimumAge, 18);
  // The loading state already covers the wait for the answer, which is why a refusal has to clear
  // it again.
  EXPECT_TRUE(model->companionSessions().isLoadingAvatar().value());
  // The year is stored before the signal is sent, so that whatever the signal wakes finds the new
  // value in the settings.
  users->set(chat::keys::anonUserBirthYear, std::int64_t{2015});
  users->didSetBirthYear.send(2015);
  loop.runUntilIdle();
  ASSERT_TRUE(request.isDone());
  ASSERT_FALSE(request.result().ok());
  EXPECT_EQ(request.result().error().message(), kAgeVerificationFailed);
  EXPECT_FALSE(model->companionSessions().isLoadingAvatar().value()) << "every way out resets";
  EXPECT_FALSE(model->companionSessions().avatarBeingLoaded().value());
  EXPECT_FALSE(store->list().selectedCompanionID().value()) << "nothing is loaded";
  // The age check comes before any work on the character, so a refusal leaves nothing to undo
  // there.
  EXPECT_TRUE(companions.calls.empty());

  // This time no signal is sent: the stored year alone lets the request through.
  users->set(chat::keys::anonUserBirthYear, std::int64_t{1990});
  EXPECT_TRUE(run(model->companionSessions().startCompanionCallByID("bad_tolbek", std::nullopt,
                                                                    CompanionPresentationSource::avatarBanner))
                  .ok());
  EXPECT_EQ(store->list().selectedCompanionID().value(), "bad_tolbek");
  EXPECT_EQ(asked.size(), 1u) << "a known year asks nothing";
}

TEST_F(CompanionSessionsTest, MissingResourcesAreWaitedFor) {
  // With the resources not on the device, the fixture keeps the completion callback in
  // pendingResources for the test to call.
  companions.onDevice = false;
  auto model = makeModel();
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::companions);
  auto request = runtime::spawn(loop, model->companionSessions().startCompanionCallByID(
                                          "mirel", std::nullopt, CompanionPresentationSource::companionsTab));
  loop.runUntilIdle();
  EXPECT_FALSE(request.isDone());
  ASSERT_EQ(companions.pendingResources.size(), 1u);
  // Calling the kept callback plays the end of the download. The request then resumes on the loop,
  // and the second that follows serves its timers.
  companions.pendingResources[0]();
  loop.runUntilIdle();
  loop.advance(1s);
  EXPECT_TRUE(request.isDone());
  EXPECT_EQ(eventsNamed("avatars_downloaded").size(), 1u);
  EXPECT_EQ(store->list().selectedCompanionID().value(), "mirel");
}

TEST_F(CompanionSessionsTest, RemovingAFriendConversationResetsOnlyThatCompanion) {
  users->set(chat::keys::friendsConversations,
             {models::FriendConversation{"mirel", "m1"}, models::FriendConversation{"domric", "d1"}});
  // The starting values differ from the reset value, so both outcomes can be seen: mirel's 80
  // falls to 20, while domric's 70, under a key of its own, stays.
  users->set(chat::keys::relationshipExp, std::int64_t{80});
  users->set(chat::keys::domricRelationshipExp, std::int64_t{70});
  // Makes mirel the last companion, which the two checks at the end of the test depend on.
  users->set(chat::keys::lastCompanion, foundation::Json{{"id", "mirel"}, {"name", "Mirel"}});
  auto model = makeModel();
  // An id with no stored conversation leaves the list as it was.
  model->companionSessions().removeFriendConversation("nobody");
  EXPECT_EQ(users->get(chat::keys::friendsConversations).size(), 2u);

  model->companionSessions().removeFriendConversation("mirel");
  const auto friends = users->get(chat::keys::friendsConversations);
  ASSERT_EQ(friends.size(), 1u);
  EXPECT_EQ(friends[0].avatarID, "domric");
  EXPECT_EQ(users->get(chat::keys::relationshipExp), 20);
  EXPECT_EQ(users->get(chat::keys::domricRelationshipExp), 70);
  // Read from the underlying store, as a dictionary by companion id. The entry for mirel must be
  // present and false, not just absent.
  auto starters = users->settings().store().dictionary("triggeredStarters");
  ASSERT_TRUE(starters);
  EXPECT_EQ(starters->at("mirel").asBool(), false);
  EXPECT_TRUE(model->presentation().isCharactersGridPresented().value()) << "the last companion lost its conversation";
  EXPECT_FALSE(users->get(chat::keys::lastCompanion));
}

TEST_F(CompanionSessionsTest, ASessionInWhichNothingWasSaidSendsNoEndReport) {
  // Each call to setFlags() replaces the whole flags file, so the voice flags are repeated here
  // with the one extra gate added. The lambda runs on the spot and hands over the finished object.
  setFlags([] {
    auto values = voiceFlags();
    values["feature_gates"]["ios_companion_notifications_enabled"] = true;
    return values;
  }());
  auto model = makeModel();
  store->list().selectCompanion("mirel");
  // The argument says whether the session was a call: true keeps the companion selected, false
  // lets it go.
  model->companionSessions().reportCompanionSessionEnd(true);
  EXPECT_EQ(store->list().selectedCompanionID().value(), "mirel") << "a call keeps its companion";
  EXPECT_EQ(companions.calls, std::vector<std::string>{"stop animation"});
  EXPECT_FALSE(users->get(chat::keys::lastConversationAvatar)) << "not yet: the avatar is remembered on the next turn";
  loop.runUntilIdle();
  EXPECT_TRUE(users->get(chat::keys::lastConversationAvatar));
  // Cleared so that the last check can pass only if the second report writes the avatar anew.
  users->set(chat::keys::lastConversationAvatar, std::nullopt);

  model->companionSessions().reportCompanionSessionEnd(false);
  EXPECT_FALSE(store->list().selectedCompanionID().value()) << "a chat that is no call lets the companion go";
  loop.runUntilIdle();
  EXPECT_TRUE(users->get(chat::keys::lastConversationAvatar));
}

}  // namespace
}  // namespace zorb::shell
