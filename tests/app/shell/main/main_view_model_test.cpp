#include "app/shell/main/main_view_model.h"

#include <gtest/gtest.h>

#include "app/shell/main/main_screen_fixture.h"
#include "app/shell/managers/user_settings.h"

namespace zorb::shell {
namespace {

using appui::SidebarLayout;
using chat::testing::savedConversation;

class MainViewModelTest : public testing::MainScreenFixture {
 protected:
  models::Date now() { return models::Date::now(loop.clock()); }

  // Lists `serverIDs` and selects the first; the throttled selection is
  // delivered after 0.1 s.
  std::vector<models::Conversation> list(std::vector<std::string> serverIDs) {
    std::vector<models::Conversation> conversations;
    for (const auto& id : serverIDs) conversations.push_back(savedConversation(id, now()));
    store->list().replaceConversations(conversations);
    return conversations;
  }
  void select(const models::Conversation& c) {
    store->list().select(c.localID);
    loop.advance(std::chrono::milliseconds(150));
  }
};

TEST_F(MainViewModelTest, RemembersOnlyOrdinaryConversationsSelectedOnTheChatPage) {
  auto model = makeModel();
  users->set(settings::friendsConversations, {models::FriendConversation{"ava", "friend"}});
  auto listed = list({"s1", "s2", "friend", "s3", "s4"});
  select(listed[0]);
  EXPECT_EQ(model->lastConversationId, "s1");

  select(listed[2]);  // a companion's conversation
  EXPECT_EQ(model->lastConversationId, "s1");

  temporaryChat = true;
  select(listed[1]);
  EXPECT_EQ(model->lastConversationId, "s1");
  temporaryChat = false;

  model->sidebarsManager->isSidebarShown.send(SidebarLayout::lumora);
  select(listed[3]);
  EXPECT_EQ(model->lastConversationId, "s1");

  model->sidebarsManager->isSidebarShown.send(SidebarLayout::none);
  model->sidebarsManager->disableHorizontalPaging.send(true);
  select(listed[4]);
  EXPECT_EQ(model->lastConversationId, "s4");
  EXPECT_FALSE(model->sidebarsManager->disableHorizontalPaging.value()) << "each selection enables paging again";
  EXPECT_FALSE(model->horizontalPagerManager->isScrollDisabled);

  model->rememberSelectedConversation("no-such-conversation");
  EXPECT_FALSE(model->lastConversationId);
}

TEST_F(MainViewModelTest, SelectionsAreThrottledToTheLatestPerTenthOfASecond) {
  auto model = makeModel();
  auto listed = list({"s1", "s2", "s3"});
  loop.advance(std::chrono::milliseconds(150));
  store->list().select(listed[0].localID);
  store->list().select(listed[1].localID);
  store->list().select(listed[2].localID);
  loop.advance(std::chrono::milliseconds(150));
  EXPECT_EQ(model->lastConversationId, "s3");
}

TEST_F(MainViewModelTest, LeavingTheChatPageEndsFullScreenAndComingBackRestores) {
  auto model = makeModel();
  model->isFullscreenModeEnabled.send(true);
  model->sidebarsManager->disableHorizontalPaging.send(true);
  model->sidebarsManager->isSidebarShown.send(SidebarLayout::companions);
  EXPECT_TRUE(model->isFullscreenModeEnabled.value()) << "the companions page keeps full-screen mode";
  model->sidebarsManager->isSidebarShown.send(SidebarLayout::lumora);
  EXPECT_FALSE(model->isFullscreenModeEnabled.value());
  EXPECT_FALSE(model->sidebarsManager->disableHorizontalPaging.value());

  // Back on the chat with nothing remembered: a new conversation.
  auto listed = list({"s1"});
  store->list().select(listed[0].localID);
  loop.advance(std::chrono::milliseconds(150));
  ASSERT_FALSE(model->lastConversationId) << "not remembered while Lumora is shown";
  model->sidebarsManager->isSidebarShown.send(SidebarLayout::none);
  loop.runUntilIdle();
  const auto selected = store->list().selectedConversation();
  EXPECT_FALSE(selected.conversationID);
  EXPECT_TRUE(selected.messages.empty());
}

TEST_F(MainViewModelTest, PendingMainPageHoldsBackTheChatPageReaction) {
  auto model = makeModel();
  model->sidebarsManager->isSidebarShown.send(SidebarLayout::lumora);
  model->sidebarsManager->overrideMainDetentID = appui::HorizontalPagerDetentID::lumora;
  auto listed = list({"s1"});
  store->list().select(listed[0].localID);
  model->sidebarsManager->isSidebarShown.send(SidebarLayout::none);
  loop.runUntilIdle();
  EXPECT_EQ(store->list().selectedConversationLocalID().value(), listed[0].localID);
}

TEST_F(MainViewModelTest, CompanionsSwitchAsksForOneReloadPerChange) {
  auto model = makeModel();
  EXPECT_TRUE(model->enableAvatars()) << "on unless the user switched companions off";
  model->setEnableAvatars(true);
  EXPECT_EQ(reloads, 0);
  model->setEnableAvatars(false);
  model->setEnableAvatars(false);
  EXPECT_EQ(reloads, 1);
  EXPECT_FALSE(model->enableAvatars());
}

}  // namespace
}  // namespace zorb::shell
