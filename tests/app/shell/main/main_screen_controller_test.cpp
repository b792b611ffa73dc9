/*
 * Drives the screen controller through requests for pages, session reloads, companion calls and
 * voice mode, and checks both the state they leave in the models and the lines the screen
 * publishes about them. make() supplies the two factories the screen builds itself from, and
 * subscribes to those lines before a test sends its first request. Fields such as the sign-in
 * state are read through hooks, so a test can change them while the screen lives.
 */
#include "app/shell/main/main_screen_controller.h"

#include <gtest/gtest.h>

#include "app/shell/main/main_screen_fixture.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell {
namespace {

using appui::SidebarLayout;

class MainScreenControllerTest : public testing::MainScreenFixture {
 protected:
  std::shared_ptr<MainScreenController> make() {
    auto screen = std::make_shared<MainScreenController>(
        [this] {
          // Counted so that a test can tell whether the screen ever asks for a second model.
          ++modelsMade;
          return makeModel();
        },
        [this](std::shared_ptr<MainViewModel> model) {
          MainViewControllerDependencies d;
          d.mainViewModel = std::move(model);
          d.isSignedIn = [this] { return signedIn; };
          return std::make_shared<MainViewController>(std::move(d));
        });
    // Held in a member, so that recording goes on after make() returns.
    subscription = screen->recorded.sink([this](const std::string& line) { recorded.push_back(line); });
    return screen;
  }

  bool signedIn = true;
  int modelsMade = 0;
  std::vector<std::string> recorded;
  runtime::Cancellable subscription;
};

TEST_F(MainScreenControllerTest, PageRequestsMoveThePagerAndSessionReloadsResetTheStore) {
  auto screen = make();
  ui::TestApp app(ui::TestAppOptions{.loop = &loop});
  app.setRoot(screen->controller());
  app.layout();
  EXPECT_EQ(screen->userManager(), users);
  EXPECT_EQ(modelsMade, 1) << "one main view model for the screen's life";

  // The second argument asks for the move to be made without animation, which shows again in the
  // recorded line.
  screen->showPage(SidebarLayout::lumora, false);
  EXPECT_EQ(screen->mainViewModel()->sidebarsManager()->isSidebarShown.value(), SidebarLayout::lumora);
  // The sidebar state and the pager are separate values; both are checked because the pager has to
  // follow the state.
  EXPECT_EQ(screen->mainViewController()->horizontalPager()->selectedDetentID.value(),
            appui::HorizontalPagerDetentID::lumora);

  store->list().replaceConversations({chat::testing::savedConversation("s1", models::Date::now(loop.clock()))});
  // Changed before the reload, which then leaves the pager a single page to rest on.
  signedIn = false;
  screen->reloadForSession(true);
  EXPECT_EQ(screen->mainViewModel()->sidebarsManager()->isSidebarShown.value(), SidebarLayout::none);
  // The count is one before and after, so it alone proves nothing. The missing server id on the
  // next line shows that "s1" was replaced by a new conversation.
  EXPECT_EQ(store->list().conversations().value()->size(), 1u);
  EXPECT_FALSE(store->list().selectedConversation().conversationID) << "the previous user's list is dropped";
  EXPECT_EQ(screen->mainViewController()->horizontalPager()->resolvedDetents->resolvedDetents.size(), 1u);
  EXPECT_EQ(recorded, (std::vector<std::string>{"page lumora without animation", "reload for session"}));
}

TEST_F(MainScreenControllerTest, KeepsTheSelectedConversationOnlyWhenItHasAReply) {
  auto screen = make();
  EXPECT_FALSE(screen->conversationToKeep()) << "a new conversation is not kept";
  models::Conversation::Fields fields;
  fields.conversationID = "c1";
  models::Message reply;
  reply.localID = "m1";
  reply.responseID = "r1";
  reply.sender = models::Sender::zorb;
  store->list().replaceConversations({models::Conversation(fields, {reply}, models::Date::now(loop.clock()))});
  store->list().select(store->list().conversations().value()->front().localID);
  // The pair holds the ids known to the server: the conversation's, and the reply's response id
  // "r1", not its local id "m1".
  EXPECT_EQ(screen->conversationToKeep(), (std::pair<std::string, std::string>{"c1", "r1"}));
}

TEST_F(MainScreenControllerTest, ACompanionCallIsHandedOnAndStartedByItsHook) {
  // Has to be set before the model is made, since makeModel() then leaves the companions hook out
  // altogether.
  offerCompanions = false;
  auto screen = make();
  auto stand = runtime::spawn(loop, screen->startCompanionCall("mirel", std::nullopt));
  loop.runUntilIdle();
  ASSERT_TRUE(stand.isDone());
  EXPECT_TRUE(stand.result()) << "without a hook the request is only handed on";

  std::vector<std::string> started;
  // The id is noted when the hook is called, not when its task runs. The inner coroutine captures
  // nothing and takes the outcome as a parameter, which is copied into its frame and so outlives
  // the lambda's call.
  screen->startCompanion = [&](std::string id, std::optional<models::CompanionFollowup>) -> runtime::Task<bool> {
    started.push_back(id);
    return [](bool ok) -> runtime::Task<bool> { co_return ok; }(id == "mirel");
  };
  auto known = runtime::spawn(loop, screen->startCompanionCall("mirel", std::nullopt));
  auto unknown = runtime::spawn(loop, screen->startCompanionCall("nobody", std::nullopt));
  loop.runUntilIdle();
  ASSERT_TRUE(known.isDone() && unknown.isDone());
  EXPECT_TRUE(known.result());
  EXPECT_FALSE(unknown.result()) << "the hook's failure is the call's";
  EXPECT_EQ(started, (std::vector<std::string>{"mirel", "nobody"}));
  // Three lines against two hook calls: the request made before the hook was set is recorded too.
  EXPECT_EQ(recorded, (std::vector<std::string>{"companion mirel", "companion mirel", "companion nobody"}));
}

TEST_F(MainScreenControllerTest, VoiceModeIsHandedOnAndPresentedByTheMainViewModel) {
  auto screen = make();
  screen->startNewAudioConversation(VoiceModeEntryPoint::widget);
  // The request goes to the screen, but the presented state is read from the main view model,
  // which shows that it was passed through.
  EXPECT_TRUE(screen->mainViewModel()->presentation().isVoicePresented().value());
  EXPECT_EQ(recorded, std::vector<std::string>{"voice mode from widget"});
}

}  // namespace
}  // namespace zorb::shell
