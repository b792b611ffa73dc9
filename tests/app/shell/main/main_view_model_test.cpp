/*
 * Drives the main view model through changes of the conversation list, the sidebar page and the
 * companions switch, and checks what it remembers, restores or asks for. Selections reach it
 * through a throttle, so the tests move the loop's clock past 0.1 s before they look at the
 * remembered conversation, while page changes partly act at once. The last tests run the age check
 * as a coroutine on the same loop and follow it from the request for a prompt to the answer that
 * releases the waiting callers. The fixture supplies the stores, switches and recorded calls that
 * the tests set or read.
 */
#include "app/shell/main/main_view_model.h"

#include <gtest/gtest.h>

#include "app/chat/user/companion_settings.h"
#include "app/chat/user/user_settings.h"
#include "app/shell/main/main_screen_fixture.h"

namespace zorb::shell {
namespace {

using appui::SidebarLayout;
using chat::testing::savedConversation;

class MainViewModelTest : public testing::MainScreenFixture {
 protected:
  // Taken from the loop's clock, so dates move only with loop.advance and do not depend on when
  // the test runs.
  models::Date now() { return models::Date::now(loop.clock()); }

  // Lists `serverIDs` and selects the first; the throttled selection is
  // delivered after 0.1 s.
  std::vector<models::Conversation> list(std::vector<std::string> serverIDs) {
    std::vector<models::Conversation> conversations;
    for (const auto& id : serverIDs) conversations.push_back(savedConversation(id, now()));
    store->list().replaceConversations(conversations);
    return conversations;
  }
  // The 150 ms exceed the throttle's 0.1 s, so the view model has dealt with the selection on
  // return. With a shorter wait the expectations would read the state before it.
  void select(const models::Conversation& c) {
    store->list().select(c.localID);
    loop.advance(std::chrono::milliseconds(150));
  }
};

// One selection per reason to ignore it, each followed by "s1" still being remembered; s4 at the
// end shows that remembering works again once the reasons are gone.
TEST_F(MainViewModelTest, RemembersOnlyOrdinaryConversationsSelectedOnTheChatPage) {
  auto model = makeModel();
  // Makes the conversation with the server id "friend" a companion's; it is listed[2] below.
  users->set(chat::keys::friendsConversations, {models::FriendConversation{"ava", "friend"}});
  auto listed = list({"s1", "s2", "friend", "s3", "s4"});
  select(listed[0]);
  EXPECT_EQ(model->navigation().lastConversationId(), "s1");

  select(listed[2]);  // a companion's conversation
  EXPECT_EQ(model->navigation().lastConversationId(), "s1");

  temporaryChat = true;
  select(listed[1]);
  EXPECT_EQ(model->navigation().lastConversationId(), "s1");
  temporaryChat = false;

  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::lumora);
  select(listed[3]);
  EXPECT_EQ(model->navigation().lastConversationId(), "s1");

  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::none);
  // Set after the return to the chat page, so that the selection of s4, and not the page change,
  // is what clears it.
  model->sidebarsManager()->disableHorizontalPaging.send(true);
  select(listed[4]);
  EXPECT_EQ(model->navigation().lastConversationId(), "s4");
  EXPECT_FALSE(model->sidebarsManager()->disableHorizontalPaging.value()) << "each selection enables paging again";
  EXPECT_FALSE(model->horizontalPagerManager()->isScrollDisabled);

  // An id that is not listed clears the memory; it does not leave "s4" in place.
  model->navigation().rememberSelectedConversation("no-such-conversation");
  EXPECT_FALSE(model->navigation().lastConversationId());
}

TEST_F(MainViewModelTest, SelectionsAreThrottledToTheLatestPerTenthOfASecond) {
  auto model = makeModel();
  auto listed = list({"s1", "s2", "s3"});
  // Lets the throttle finish with whatever the new list caused, so the three picks that follow
  // fall into a window of their own.
  loop.advance(std::chrono::milliseconds(150));
  store->list().select(listed[0].localID);
  store->list().select(listed[1].localID);
  store->list().select(listed[2].localID);
  loop.advance(std::chrono::milliseconds(150));
  EXPECT_EQ(model->navigation().lastConversationId(), "s3");
}

TEST_F(MainViewModelTest, LeavingTheChatPageEndsFullScreenAndComingBackRestores) {
  auto model = makeModel();
  model->presentation().isFullscreenModeEnabled().send(true);
  model->sidebarsManager()->disableHorizontalPaging.send(true);
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::companions);
  EXPECT_TRUE(model->presentation().isFullscreenModeEnabled().value()) << "the companions page keeps full-screen mode";
  // Leaving for this page resets both full-screen mode and paging within the send itself; the loop
  // is not run before the checks.
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::lumora);
  EXPECT_FALSE(model->presentation().isFullscreenModeEnabled().value());
  EXPECT_FALSE(model->sidebarsManager()->disableHorizontalPaging.value());

  // Back on the chat with nothing remembered: a new conversation.
  auto listed = list({"s1"});
  store->list().select(listed[0].localID);
  loop.advance(std::chrono::milliseconds(150));
  ASSERT_FALSE(model->navigation().lastConversationId()) << "not remembered while Lumora is shown";
  // With nothing remembered, the return replaces the selected s1. The new conversation shows by
  // having neither a server id nor messages.
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::none);
  loop.runUntilIdle();
  const auto selected = store->list().selectedConversation();
  EXPECT_FALSE(selected.conversationID);
  EXPECT_TRUE(selected.messages.empty());
}

TEST_F(MainViewModelTest, PendingMainPageHoldsBackTheChatPageReaction) {
  auto model = makeModel();
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::lumora);
  // While this is set, the return to the chat page must not start a new conversation as it does in
  // the test before; the selection stays on s1 although nothing is remembered.
  model->sidebarsManager()->overrideMainDetentID = appui::HorizontalPagerDetentID::lumora;
  auto listed = list({"s1"});
  store->list().select(listed[0].localID);
  model->sidebarsManager()->isSidebarShown.send(SidebarLayout::none);
  loop.runUntilIdle();
  EXPECT_EQ(store->list().selectedConversationLocalID().value(), listed[0].localID);
}

TEST_F(MainViewModelTest, CompanionsSwitchAsksForOneReloadPerChange) {
  auto model = makeModel();
  EXPECT_TRUE(model->companionsSwitch().enableAvatars()) << "on unless the user switched companions off";
  // The switch is already on, so setting it on again is no change and asks for no reload. Of the
  // two calls with false below, only the first counts.
  model->companionsSwitch().setEnableAvatars(true);
  EXPECT_EQ(reloads, 0);
  model->companionsSwitch().setEnableAvatars(false);
  model->companionsSwitch().setEnableAvatars(false);
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(model->companionsSwitch().enableAvatars());
}

// Runs the age check in a task of its own; `done` turns true when it returns.
runtime::TaskHandle<void> verify(const std::shared_ptr<MainViewModel>& model, AgeVerificationSource source,
                                 bool& done) {
  // The values are passed as arguments and not captured: a coroutine keeps its parameters in its
  // own frame, whereas captures live in the lambda object, which is gone after this statement
  // while the task may still wait. `done` is kept as a pointer, so the caller's variable must
  // outlive the task.
  return runtime::spawn(model->loop(),
                        [](std::shared_ptr<MainViewModel> m, AgeVerificationSource s, bool* d) -> runtime::Task<void> {
                          co_await m->ageGate().verifyAgeForCompanion(s);
                          *d = true;
                        }(model, source, &done));
}

TEST_F(MainViewModelTest, CompanionAgeCheckAsksOnlyWithoutABirthYearAndAnyAnswerReleasesEveryCaller) {
  auto model = makeModel();
  std::vector<session::ShowAgeVerificationOptions> asked;
  // The subject can also carry an empty request, which asks for nothing and is not counted. This
  // subscription matters beyond recording: without a subscriber the check ends at once, as the
  // next test shows.
  auto prompt = ageRequests.sink([&](const std::optional<session::ShowAgeVerificationOptions>& o) {
    if (o) asked.push_back(*o);
  });
  bool first = false, second = false;
  auto a = verify(model, AgeVerificationSource::sidebar, first);
  loop.runUntilIdle();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].minimumAge, 18);
  EXPECT_FALSE(asked[0].kickUserOutOnFail);
  EXPECT_EQ(asked[0].errorTitle, "Age restriction");
  EXPECT_EQ(asked[0].errorMessage, "The companion you selected is only available for 18+");
  EXPECT_EQ(asked[0].shownEvent, "age_verification_shown");
  EXPECT_EQ(model->ageGate().ageVerificationSource().value(), AgeVerificationSource::sidebar);
  // A second caller while the first still waits sends its own request and puts its source in place
  // of the first one. One answer then has to release both.
  auto b = verify(model, AgeVerificationSource::banner, second);
  loop.runUntilIdle();
  EXPECT_FALSE(first || second) << "waiting for the answer";
  EXPECT_EQ(model->ageGate().ageVerificationSource().value(), AgeVerificationSource::banner);

  users->didSetBirthYear.send(std::nullopt);  // the prompt closed without a year
  loop.runUntilIdle();
  EXPECT_TRUE(first && second);
  EXPECT_EQ(model->ageGate().ageVerificationSource().value(), std::nullopt);

  // A known year, even one under 18, asks nothing: the caller decides.
  users->set(chat::keys::anonUserBirthYear, std::int64_t{2020});
  // Two requests were counted before, one each for the sidebar and the banner. The count staying
  // at 2 shows that this third check asked for nothing.
  bool known = false;
  auto c = verify(model, AgeVerificationSource::sidebar, known);
  loop.runUntilIdle();
  EXPECT_TRUE(known);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(model->ageGate().ageVerificationSource().value(), std::nullopt);
}

TEST_F(MainViewModelTest, CompanionAgeCheckWithNothingToShowThePromptEndsUnverified) {
  auto model = makeModel();
  bool done = false;
  // Nobody subscribes to the age requests here, so the check returns without an answer, clears its
  // source and leaves the birth year unknown.
  auto a = verify(model, AgeVerificationSource::banner, done);
  loop.runUntilIdle();
  EXPECT_TRUE(done) << "no prompt can answer: the wait would never end";
  EXPECT_EQ(model->ageGate().ageVerificationSource().value(), std::nullopt);
  EXPECT_FALSE(users->knownBirthYear());
  // Stops the test on an empty log, since back() on an empty vector is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("not verified"), std::string::npos);
}

}  // namespace
}  // namespace zorb::shell
