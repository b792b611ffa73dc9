#include "app/shell/sidebar/sidebar_controller.h"

#include <gtest/gtest.h>

#include "app/chat/store_channels.h"
#include "app/chat/store_fixture.h"
#include "app/shell/sidebar/fake_sidebar_backend.h"
#include "app/shell/sidebar/recording_sidebar_host.h"
#include "app/shell/sidebar/sidebar_passthrough_view.h"

namespace zorb::sidebar {
namespace {

using namespace std::chrono_literals;
using chat::testing::Collected;

class SidebarControllerTest : public ::testing::Test, protected chat::testing::StoreFixture {
 protected:
  SidebarControllerTest()
      : host(std::make_shared<RecordingSidebarHost>()),
        model(SidebarViewModel::create(store, std::make_shared<testing::FakeSidebarBackend>())),
        sidebar(SidebarController::create(store, model, host)) {
    sidebar->start();
  }
  SidebarContent content() { return sidebar->content(models::Date::now(clock), 0); }

  std::shared_ptr<RecordingSidebarHost> host;
  std::shared_ptr<SidebarViewModel> model;
  std::shared_ptr<SidebarController> sidebar;
};

TEST_F(SidebarControllerTest, SearchBarStatesAndActions) {
  EXPECT_FALSE(sidebar->searchBarActive());
  sidebar->focusSearch();
  EXPECT_TRUE(sidebar->searchBarActive());
  model->setSearchText("   ");
  sidebar->cancelSearch();
  EXPECT_FALSE(sidebar->searchBarActive());
  EXPECT_EQ(model->searchText().value(), "");
  EXPECT_EQ(host->impacts, 1);

  // Spaces keep the bar active when the focus goes.
  model->setSearchText("  ");
  host->shownPercent.send(0.9);  // the sidebar starts to close
  EXPECT_FALSE(sidebar->searchFocused());
  EXPECT_TRUE(sidebar->searchBarActive());
  EXPECT_EQ(model->searchText().value(), "  ");

  // Clear keeps it active by focusing the field.
  sidebar->clearSearch();
  EXPECT_TRUE(sidebar->searchFocused());
  EXPECT_EQ(model->searchText().value(), "");
  EXPECT_FALSE(model->searchResults().value().has_value());
  EXPECT_EQ(host->impacts, 1);  // no haptic for clearing

  host->shownPercent.send(0.97);
  EXPECT_TRUE(sidebar->searchFocused());
  host->haptics = false;
  sidebar->dismissSidebar();
  EXPECT_EQ(host->calls.back(), "showLayout none");
  EXPECT_EQ(host->impacts, 1);
  EXPECT_TRUE(sidebar->searchFocused());  // closing leaves text and focus
}

TEST_F(SidebarControllerTest, EmptyStateButtonRetriesOrClosesTheSidebar) {
  sidebar->emptyStateButton(true);
  EXPECT_EQ(host->calls.back(), "checkAuthStatus 2");
  sidebar->emptyStateButton(false);
  EXPECT_EQ(host->calls.back(), "showLayout none");
  EXPECT_EQ(host->impacts, 2);
  host->haptics = false;
  sidebar->emptyStateButton(false);
  EXPECT_EQ(host->impacts, 2);
}

TEST_F(SidebarControllerTest, SettingsTasksAndNewConversation) {
  sidebar->openSettings();
  EXPECT_TRUE(sidebar->state().value().settingsPresented);
  EXPECT_EQ(services.eventCount("settings_opened"), 1u);
  host->detentRequests.send(appui::SidebarLayout::left);
  EXPECT_TRUE(sidebar->state().value().settingsPresented);
  host->detentRequests.send(appui::SidebarLayout::lumora);
  EXPECT_FALSE(sidebar->state().value().settingsPresented);

  sidebar->openTasks();
  EXPECT_EQ(services.eventCount("tasks_opened"), 1u);
  EXPECT_EQ(host->calls.back(), "showTasks");

  Collected<bool> focus(store->channels().inputFieldBecomeFirstResponder());
  host->calls.clear();
  sidebar->newConversation();
  EXPECT_EQ(host->calls, (std::vector<std::string>{"clearOverride", "showLayout none", "hideGallery"}));
  EXPECT_EQ(focus.values, std::vector<bool>{true});
  host->voicePresented = true;
  sidebar->newConversation();
  EXPECT_EQ(host->calls.back(), "newAudio");
  EXPECT_EQ(focus.values.size(), 1u);
}

TEST_F(SidebarControllerTest, DebugButtonAndTasksRowFollowGatesAndAccount) {
  EXPECT_FALSE(content().debugButton);
  host->gates["ios_show_orda_debug_menu"] = true;
  models::UserProfile staff;
  staff.email = "Dev@Zorb.AI";
  host->profileSubject.send(staff);
  EXPECT_TRUE(content().debugButton);
  staff.email = "dev@zorb.ai.example.com";
  host->profileSubject.send(staff);
  EXPECT_FALSE(content().debugButton);
  host->gates.clear();
  host->customEnvironment = true;
  EXPECT_TRUE(content().debugButton);
  EXPECT_FALSE(content().tasksRowShown);
  host->gates["ios_enable_zorb_tasks"] = true;
  EXPECT_TRUE(content().tasksRowShown);
}

TEST_F(SidebarControllerTest, CompanionSectionNeedsGatesSettingAndModel) {
  host->characterList = {{"ani", "Ani", "ani", std::nullopt, std::nullopt}, {"rudi", "Rudi", "rudi", std::nullopt, std::nullopt}};
  host->friends = {{"rudi", "c9"}};
  EXPECT_FALSE(content().companionSectionEnabled);
  host->gates["ios_avatars_sidebar_enabled"] = true;
  host->gates["ios_avatars_enabled"] = true;
  host->characters = true;
  EXPECT_FALSE(content().companionSectionEnabled);
  host->avatarModel = true;
  ASSERT_TRUE(content().companionSectionEnabled);
  ASSERT_EQ(content().companions.size(), 1u);
  EXPECT_EQ(content().companions[0].id, "rudi");
  // The stored expansion flag flips and is kept.
  EXPECT_TRUE(host->friendsConversationsExpanded());
  sidebar->toggleCompanionsExpanded();
  EXPECT_EQ(host->expandedStored, false);
}

TEST_F(SidebarControllerTest, ThePassthroughContainerLetsTouchesBeyondAHiddenSidebarThrough) {
  auto view = std::make_shared<SidebarPassthroughView>(host);
  view->setFrame({0, 0, 390, 844});
  host->width = 320;
  host->shownPercent.send(0.1);
  EXPECT_EQ(view->hitTest({350, 100}), nullptr);
  EXPECT_EQ(view->hitTest({100, 100}), view.get());
  host->shownPercent.send(0.5);
  EXPECT_EQ(view->hitTest({350, 100}), view.get());
}

}  // namespace
}  // namespace zorb::sidebar
