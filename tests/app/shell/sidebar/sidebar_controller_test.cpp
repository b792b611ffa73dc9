/*
 * Checks the sidebar's controller from outside: a test changes the recording host or the view
 * model, calls an action, and compares the derived content, the published state and the host's
 * recorded calls. The fixture wires the store, a view model over a fake backend, the host and the
 * controller, and starts the controller before the test body runs. Content is derived anew on each
 * request, so a gate changed between two expectations takes effect without being announced. The
 * companion tests add ready companions, run the loop until idle so that started tasks finish, and
 * advance its clock instead of sleeping.
 */
#include "app/shell/sidebar/sidebar_controller.h"

#include <gtest/gtest.h>

#include "app/chat/store_channels.h"
#include "app/chat/store_fixture.h"
#include "app/shell/sidebar/fake_sidebar_backend.h"
#include "tests/app/shell/sidebar/recording_sidebar_host.h"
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

  // Declaration order is initialisation order: the controller is created from the host and the
  // model, so it has to stay last.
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

  // At 0.97 the focus given by `clearSearch` is kept: a sidebar this close to fully shown does not
  // count as closing.
  host->shownPercent.send(0.97);
  EXPECT_TRUE(sidebar->searchFocused());
  host->haptics = false;
  sidebar->dismissSidebar();
  EXPECT_EQ(host->calls.back(), "showLayout none");
  EXPECT_EQ(host->impacts, 1);
  EXPECT_TRUE(sidebar->searchFocused());  // closing leaves text and focus
}

// The flag picks the action: true asks for the sign-in check with 2 retries, false asks for the
// `none` layout. Both play an impact, which makes 2; the third press, with `haptics` off, leaves
// it at 2.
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

  // Collects from here on, so the values are those `newConversation` causes: one `true` for the
  // first call, and no second one when voice is presented, where "newAudio" is requested instead.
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
  // Mixed case still matches, so letter case does not matter. The address sent next has the same
  // domain followed by more labels and must not match, which rules out a plain substring test.
  staff.email = "Dev@Zorb.AI";
  host->profileSubject.send(staff);
  EXPECT_TRUE(content().debugButton);
  staff.email = "dev@zorb.ai.example.com";
  host->profileSubject.send(staff);
  EXPECT_FALSE(content().debugButton);
  // The custom environment suffices on its own: the gates are gone and the profile is still the
  // one just refused.
  host->gates.clear();
  host->customEnvironment = true;
  EXPECT_TRUE(content().debugButton);
  sidebar->openDebug();
  EXPECT_EQ(host->calls.back(), "debug");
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
  // An empty optional does not equal false, so this also proves that the flipped value was stored:
  // unset read as true, and its opposite was written.
  EXPECT_EQ(host->expandedStored, false);
}

class CompanionTileTest : public SidebarControllerTest {
 protected:
  // Runs after the base constructor, so the controller has already started when these plain fields
  // are set; setting them announces nothing. ani has a teaser; rudi has none but carries the mark
  // that makes a call ask for the age.
  CompanionTileTest() {
    host->gates["ios_avatars_sidebar_enabled"] = true;
    host->gates["ios_avatars_enabled"] = true;
    host->characters = true;
    host->avatarModel = true;
    host->characterList = {{"ani", "Ani", "ani", "Hey you", std::nullopt},
                           {"rudi", "Rudi", "rudi", std::nullopt, true}};
    host->friends = {{"ani", "c1"}, {"rudi", "c2"}};
  }
  CompanionTile tile(const std::string& id) {
    for (const auto& t : content().companionTiles) {
      if (t.companion.id == id) return t;
    }
    ADD_FAILURE() << "no tile " << id;
    return {};
  }
  // The calls of the tile, without the profile fetch that opening the
  // sidebar starts, and without `left`.
  std::vector<std::string> callsWithout(const std::string& left = {}) {
    std::vector<std::string> kept;
    for (const auto& c : host->calls) {
      if (c != left && c != "fetchUserProfile") kept.push_back(c);
    }
    return kept;
  }
};

TEST_F(CompanionTileTest, ATapStartsACallAndBringsTheCompanionsPageForward) {
  using L = appui::SidebarLayout;
  // The full move, made when the companions page is neither shown nor asked for. The override is
  // cleared, the layout jumps to companions and is marked as moved by the program, then the
  // override is set, the layout jumps back to `left`, and a last "showLayout none" closes the
  // sidebar.
  const std::vector<std::string> moved = {"call ani sidebar", "override none", "showLayoutNow companions",
                                          "movedByProgram", "override companions", "showLayoutNow left",
                                          "showLayout none"};
  const struct {
    const char* name;
    const char* avatar;
    L shown;
    std::optional<appui::HorizontalPagerDetentID> override;
    bool fails;
    bool mainScreen;
    std::vector<std::string> calls;
  } cases[] = {
      {"from the sidebar", "ani", L::left, std::nullopt, false, true, moved},
      {"page already shown", "ani", L::companions, std::nullopt, false, true, {"call ani sidebar"}},
      {"page already asked for", "ani", L::left, appui::HorizontalPagerDetentID::companions, false, true,
       {"call ani sidebar", "showLayout none"}},
      {"call did not start", "ani", L::left, std::nullopt, true, true, {"call ani sidebar"}},
      {"no main screen", "ani", L::left, std::nullopt, false, false, {"call ani sidebar"}},
      {"unknown companion", "ghost", L::left, std::nullopt, false, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host->calls.clear();
    host->sidebarShown.send(c.shown);
    // Each case sets the host's state again because the host is shared: the first one leaves
    // `overrideDetent` at companions, and a later case must not start from that.
    host->overrideDetent = c.override;
    host->companionSessionsFail = c.fails;
    host->mainViewModel = c.mainScreen;
    sidebar->tapCompanion(c.avatar);
    // The call runs as a task, and the page moves after its result is known, so the lines are
    // complete once the loop is idle.
    loop.runUntilIdle();
    EXPECT_EQ(callsWithout(), c.calls);
  }
  // An adult companion has the age asked for beside the call.
  host->calls.clear();
  host->sidebarShown.send(L::companions);
  sidebar->tapCompanion("rudi");
  loop.runUntilIdle();
  // Neither check fixes where "verifyAge" stands. Leaving it out must give just the call, and
  // counting it must give 2, so it was asked for exactly once.
  EXPECT_EQ(callsWithout("verifyAge"), std::vector<std::string>{"call rudi sidebar"});
  EXPECT_EQ(callsWithout().size(), 2u);
}

TEST_F(CompanionTileTest, MenuTextChatAndErase) {
  EXPECT_EQ(sidebar->companionMenuItems("ani"), std::vector<std::string>{"Erase Conversation"});
  host->gates["ios_text_companions"] = true;
  EXPECT_EQ(sidebar->companionMenuItems("ani"), (std::vector<std::string>{"Text Chat", "Erase Conversation"}));
  EXPECT_EQ(sidebar->companionMenuItems("mirel"), std::vector<std::string>{"Erase Conversation"});

  // A text chat that fails to start still brings the page forward.
  host->companionSessionsFail = true;
  host->calls.clear();
  sidebar->companionTextChat("ani");
  loop.runUntilIdle();
  const auto calls = callsWithout();
  ASSERT_GE(calls.size(), 3u);
  EXPECT_EQ(calls[0], "chat ani sidebar");
  EXPECT_EQ(calls.back(), "showLayout none");

  host->calls.clear();
  sidebar->eraseCompanionConversation("ani");
  EXPECT_EQ(host->calls, std::vector<std::string>{"erase ani"});
}

TEST_F(CompanionTileTest, RingDotAndCompletionMark) {
  // The ready dot needs the current asset bundle.
  EXPECT_FALSE(tile("ani").readyDot);
  host->assetBundle = "old";
  EXPECT_FALSE(tile("ani").readyDot);
  host->assetBundle = SidebarController::kCurrentAssetBundle;
  EXPECT_TRUE(tile("ani").readyDot);
  EXPECT_EQ(tile("ani").bubble, std::optional<std::string>("Hey you"));

  // An untapped tile shows the ring only for the deep link's companion.
  host->loadingAllResources = true;
  host->resourceProgress.send(0.5);
  EXPECT_FALSE(tile("ani").showsProgress);
  host->loadingFromDeepLink = "ani";
  EXPECT_TRUE(tile("ani").showsProgress);
  EXPECT_FALSE(tile("rudi").showsProgress);
  host->loadingFromDeepLink.reset();
  host->resourceProgress.send(0);

  // Tapped tiles: 0 and 1 never show the ring, 0.5 only while loading.
  host->sidebarShown.send(appui::SidebarLayout::companions);
  sidebar->tapCompanion("ani");
  sidebar->tapCompanion("rudi");
  loop.runUntilIdle();
  const struct {
    double progress;
    bool loading;
    bool ring;
  } rings[] = {{0, true, false}, {1, true, false}, {0.5, false, false}, {0.5, true, true}};
  // The checks after the loop rely on the state its last row leaves: 0.5 while loading.
  for (const auto& r : rings) {
    // The flag is a plain field that announces nothing, so it is set before the progress is sent,
    // and whatever the send sets off sees both values.
    host->loadingAllResources = r.loading;
    host->resourceProgress.send(r.progress);
    EXPECT_EQ(tile("ani").showsProgress, r.ring) << r.progress << " " << r.loading;
  }
  EXPECT_FALSE(tile("ani").readyDot);  // hidden under the ring
  EXPECT_EQ(tile("ani").bubble, std::nullopt);
  EXPECT_DOUBLE_EQ(tile("ani").progress, 0.5);

  // The ring goes away: a check mark for 1.5 s, then the line before it
  // (none for a companion without a teaser).
  host->resourceProgress.send(1.0);
  EXPECT_EQ(tile("ani").bubble, std::optional<std::string>("\u2705"));
  EXPECT_EQ(tile("rudi").bubble, std::optional<std::string>("\u2705"));
  // After 1400 ms the mark still stands; 200 ms more make 1600, past the 1.5 s, so ani's teaser
  // returns and rudi's bubble is empty.
  loop.advance(1400ms);
  EXPECT_EQ(tile("ani").bubble, std::optional<std::string>("\u2705"));
  loop.advance(200ms);
  EXPECT_EQ(tile("ani").bubble, std::optional<std::string>("Hey you"));
  EXPECT_EQ(tile("rudi").bubble, std::nullopt);
}

// Each publication draws the whole column again: a source repeating its
// value (a keyboard shown again, the same selection) publishes nothing.
TEST_F(SidebarControllerTest, TheStateIsPublishedOncePerChange) {
  chat::testing::Collected<SidebarState> published(sidebar->state());
  ASSERT_EQ(published.values.size(), 1u);  // the current state, at once
  host->otherKeyboard.send(true);
  host->otherKeyboard.send(true);
  host->signedInSubject.send(true);
  store->list().select(store->list().selectedConversationLocalID().value());
  // One value came at subscription and one for the first keyboard send; the repeated keyboard, the
  // unchanged sign-in and the reselected conversation add none.
  EXPECT_EQ(published.values.size(), 2u);
  EXPECT_TRUE(published.values.back().keyboardPresented);
  host->otherKeyboard.send(false);
  EXPECT_EQ(published.values.size(), 3u);
}

TEST_F(SidebarControllerTest, KeyboardSpacerWhileAnotherKeyboardShows) {
  // Setting this field shows no spacer by itself. The spacer takes its value, 336, while the other
  // keyboard is presented and is otherwise empty, not 0.
  host->keyboardInset = 336;
  EXPECT_EQ(content().keyboardSpacer, std::nullopt);
  host->otherKeyboard.send(true);
  EXPECT_EQ(content().keyboardSpacer, std::optional<double>(336));
  host->otherKeyboard.send(false);
  EXPECT_EQ(content().keyboardSpacer, std::nullopt);
}

// The container and the column in it draw nothing: a touch reaches the
// column's content or goes through, beyond a hidden sidebar's width as
// beside an open one and on the column's empty parts.
TEST_F(SidebarControllerTest, ThePassthroughContainerTakesOnlyWhatTheSidebarsContentTakes) {
  auto view = std::make_shared<SidebarPassthroughView>(host);
  view->setFrame({0, 0, 390, 844});
  auto column = std::make_shared<ui::View>();
  column->setFrame({0, 0, 320, 844});
  view->addSubview(column);
  auto row = std::make_shared<ui::View>();
  row->setFrame({0, 100, 320, 50});
  column->addSubview(row);
  host->width = 320;
  // The answers are the same at each shown fraction. (100, 120) falls in the row, which spans 100
  // to 150 down the column; (100, 20) is above it; (350, 120) is past the column's 320 but inside
  // the container's 390, and still gives null.
  for (double shown : {0.1, 0.5, 1.0}) {
    SCOPED_TRACE(shown);
    host->shownPercent.send(shown);
    EXPECT_EQ(view->hitTest({100, 120}), row.get());
    EXPECT_EQ(view->hitTest({100, 20}), nullptr) << "the column's empty top";
    EXPECT_EQ(view->hitTest({350, 120}), nullptr) << "beyond the column";
  }
}

}  // namespace
}  // namespace zorb::sidebar
