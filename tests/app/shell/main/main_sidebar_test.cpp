// The main screen's sidebar column against the development backend: it
// lists the account's conversations, tapping a row opens that conversation
// in the store and closes the sidebar, and its text follows the user's text
// size.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "app/chat/history_fixture.h"
#include "app/shell/main/main_sidebar.h"
#include "app/shell/main/main_view_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/managers/text_size_override.h"
#include "platform/foundation/temp_folder.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/testing/test_app.h"

namespace zorb::shell {
namespace {

using namespace std::chrono_literals;
using appui::SidebarLayout;

// Puts the real sidebar into a real main view controller, over the history fixture's backend and
// conversation store. The loop and the screen have separate clocks, so waiting goes through
// settle(), which moves both.
class MainSidebarTest : public chat::testing::HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    defaults_ = foundation::UserDefaults::open(folder_.path() / "settings.json").value();
    chat::UserManagerDependencies u;
    u.loop = &loop_;
    u.store = defaults_.get();
    users_ = chat::UserManager::create(std::move(u));
    MainViewModelDependencies d;
    d.loop = &loop_;
    d.userManager = users_;
    d.conversationsManager = store_;
    main_ = MainViewModel::create(std::move(d));
    MainViewControllerDependencies c;
    c.mainViewModel = main_;
    c.isSignedIn = [] { return true; };
    // sidebar_ is set as a side effect when the controller asks for its sidebar, so it is null
    // until then. The controller and the test share that one instance.
    c.makeSidebar = [this](const std::shared_ptr<MainViewModel>& model) {
      MainSidebarDependencies s;
      s.credentials = &credentials_;
      // The text size comes from the same user manager as the model's, so a size sent on users_
      // reaches the column.
      s.textSize = textSizeOverride(users_);
      s.customEnvironmentInUse = [] { return false; };
      s.checkAuthStatus = [this](int retries) { statusChecks_.push_back(retries); };
      s.playLightImpact = [this] { ++impacts_; };
      sidebar_ = makeMainSidebar(model, std::move(s));
      return sidebar_;
    };
    controller_ = std::make_shared<MainViewController>(std::move(c));
    app_ = std::make_unique<ui::TestApp>(ui::TestAppOptions{.screen = {390, 844}});
    app_->setRoot(controller_);
    app_->layout();
  }
  void TearDown() override {
    // The app goes first because it shows the controller, then the controller, the sidebar and the
    // model it was built on. The base fixture follows last, since the model still uses its store.
    app_.reset();
    controller_.reset();
    sidebar_.reset();
    main_.reset();
    HistoryFixture::TearDown();
  }

  // Spins the loop and the screen's clock until `done` holds or ten
  // seconds pass.
  bool settle(const std::function<bool()>& done) {
    // The condition is tested before each step, so one that already holds costs no time. It is
    // called once more for the result and must therefore bear repeated calls.
    for (int i = 0; i < 100 && !done(); ++i) {
      spin(100ms);
      app_->advance(0.1);
    }
    return done();
  }
  sidebar::SidebarContent content() const {
    // The content is computed anew at each call from the loop's present time, so it reflects what
    // was sent just before without a redraw.
    return sidebar_->sidebar()->content(models::Date::now(loop_.clock()), 0);
  }
  std::vector<std::string> shownTitles() const {
    std::vector<std::string> titles;
    for (const auto& row : content().rows) titles.push_back(row.shownTitle());
    return titles;
  }

  foundation::testing::TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> defaults_;
  std::shared_ptr<chat::UserManager> users_;
  // The tests start with an account's credentials, so the history is visible unless a test sends
  // something else.
  runtime::CurrentValueSubject<std::optional<session::Credentials>> credentials_{session::Credentials::authed({})};
  std::shared_ptr<MainViewModel> main_;
  std::shared_ptr<SidebarViewController> sidebar_;
  std::vector<int> statusChecks_;
  int impacts_ = 0;
  std::shared_ptr<MainViewController> controller_;
  std::unique_ptr<ui::TestApp> app_;
};

TEST_F(MainSidebarTest, ListsTheAccountsConversationsAndATapOpensOneInTheStore) {
  const auto ids = createOnServer(3);
  const std::vector<std::string> titles = {"Trip to Oslo", "Sourdough starter", "Tax questions"};
  // IDs and titles are paired by index, so ids[1] is the conversation called Sourdough starter,
  // which is tapped further down.
  for (std::size_t i = 0; i < ids.size(); ++i) ASSERT_TRUE(await(backend_->conversations().updateConversation(ids[i], titles[i])).ok());

  // Hidden, the column's content stays inside the column, wholly off the
  // screen: the slide leaves its width alone.
  app_->layout();
  ASSERT_FALSE(sidebar_->view()->subviews().empty());
  ui::View& hosting = *sidebar_->view()->subviews().front();
  // With no subviews the expectation fails and an empty rectangle is returned, so the test goes on
  // to its other checks instead of calling front() on nothing.
  auto drawnContent = [&] {
    EXPECT_FALSE(hosting.subviews().empty()) << app_->dump(&hosting);
    return hosting.subviews().empty() ? ui::Rect{} : app_->frameInWindow(*hosting.subviews().front());
  };
  const ui::Rect hidden = drawnContent();
  // The right edge may pass the screen's left edge by half a point at most, which leaves room for
  // rounding.
  EXPECT_LE(hidden.maxX(), 0.5) << "the hidden sidebar spills onto the chat";
  EXPECT_DOUBLE_EQ(hidden.width(), app_->frameInWindow(hosting).width());

  // Opening the sidebar refreshes the first page from the server.
  main_->sidebarsManager()->triggerDetentShown.send(SidebarLayout::left);
  // Both conditions are needed: the rows come from the server, while the shown share reaches 1
  // only when the slide has ended, and the frames below are measured at rest.
  ASSERT_TRUE(settle([&] {
    return shownTitles().size() == 3 && main_->sidebarsManager()->sidebarShownPercent.value() == 1;
  })) << shownTitles().size();
  // Both lists are sorted because the order of the rows is not what is checked here.
  auto shown = shownTitles();
  std::sort(shown.begin(), shown.end());
  auto expected = titles;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(main_->sidebarsManager()->isSidebarShown.value(), SidebarLayout::left);

  // The column sits at the leading edge, as wide as the sidebar page.
  app_->layout();
  const double width = main_->sidebarsManager()->sidebarWidth;
  ASSERT_GT(width, 0);
  ASSERT_FALSE(sidebar_->view()->subviews().empty());
  const ui::Rect column = app_->frameInWindow(*sidebar_->view()->subviews().front());
  EXPECT_DOUBLE_EQ(column.width(), width);
  EXPECT_NEAR(column.origin.x, 0, 0.5);
  const ui::Rect shownContent = drawnContent();
  EXPECT_DOUBLE_EQ(shownContent.width(), width) << "the shown column's content fills it";
  EXPECT_NEAR(shownContent.origin.x, 0, 0.5);

  // A tap on the drawn row opens that conversation, announced to the
  // screens that show it, and closes the sidebar.
  std::vector<std::optional<std::string>> announced;
  // The subscription starts before the tap, so an announcement made during the tap is not lost.
  auto announcements = store_->list().selectedConversationChanged().sink(
      [&](const models::Conversation& c) { announced.push_back(c.conversationID); });
  // The search is confined to the sidebar's view, so the same title shown in the chat could not be
  // taken for the row.
  ui::View* row = app_->find(ui::byText("Sourdough starter"), sidebar_->view());
  ASSERT_NE(row, nullptr) << app_->dump(sidebar_->view());
  const ui::Rect rowFrame = app_->frameInWindow(*row);
  // Tapping the middle of the row in window coordinates sends the touch through hit testing, so a
  // view lying over the row would make the test fail.
  app_->tap(ui::Point{rowFrame.midX(), rowFrame.midY()});
  ASSERT_TRUE(settle([&] {
    const auto selected = store_->list().selectedConversation();
    return selected.conversationID == ids[1];
  }));
  EXPECT_EQ(main_->navigation().lastConversationId(), ids[1]);
  // The tap played the light impact (the user's haptics are on).
  EXPECT_EQ(impacts_, 1);
  // The selection in the store and its announcement are waited for apart, because the first can
  // hold before the second has been made.
  ASSERT_TRUE(settle([&] { return !announced.empty(); })) << "the transcript is never told";
  EXPECT_EQ(announced.back(), ids[1]);
  ASSERT_TRUE(settle([&] { return main_->sidebarsManager()->isSidebarShown.value() == SidebarLayout::none; }));
}

// An anonymous session does have credentials, so their mere presence is not enough: the history
// needs an account's.
TEST_F(MainSidebarTest, OnlyAnAccountsCredentialsShowTheHistory) {
  const struct {
    const char* name;
    std::optional<session::Credentials> credentials;
    bool visible;
  } cases[] = {
      {"none", std::nullopt, false},
      {"anonymous", session::Credentials::authless({}), false},
      {"account", session::Credentials::authed({}), true},
  };
  for (const auto& c : cases) {
    credentials_.send(c.credentials);
    EXPECT_EQ(content().visible, c.visible) << c.name;
  }
}

TEST_F(MainSidebarTest, TheCompanionStripsFoldIsStoredInTheUsersSettings) {
  // The key is missing at first and the strip is still unfolded, so a missing value must not be
  // read as false.
  EXPECT_TRUE(content().companionsExpanded) << "unfolded when never stored";
  sidebar_->sidebar()->toggleCompanionsExpanded();
  EXPECT_FALSE(content().companionsExpanded);
  // The first check tells a stored false from a key that was never written, which the second alone
  // might not.
  EXPECT_TRUE(defaults_->contains("friendsConversationsExpanded"));
  EXPECT_FALSE(defaults_->boolValue("friendsConversationsExpanded"));
}

TEST_F(MainSidebarTest, TheBottomBarNamesTheUserOnceTheProfileCame) {
  main_->sidebarsManager()->triggerDetentShown.send(SidebarLayout::left);
  // The placeholder must be on screen before the profile is sent; otherwise its absence at the end
  // would prove nothing.
  ASSERT_TRUE(settle([&] { return app_->find(ui::byText("Guest"), sidebar_->view()) != nullptr; }))
      << app_->dump(sidebar_->view());
  models::UserProfile profile;
  // The bar joins the two names with a space, giving Ann Lee.
  profile.givenName = "Ann";
  profile.familyName = "Lee";
  users_->userProfile.send(profile);
  EXPECT_TRUE(settle([&] { return app_->find(ui::byText("Ann Lee"), sidebar_->view()) != nullptr; }))
      << app_->dump(sidebar_->view());
  // The name takes the placeholder's place and is not added beside it.
  EXPECT_EQ(app_->find(ui::byText("Guest"), sidebar_->view()), nullptr);
}

TEST_F(MainSidebarTest, TheColumnsTextFollowsTheUsersTextSize) {
  main_->sidebarsManager()->triggerDetentShown.send(SidebarLayout::left);
  // How wide the user's name draws at the bottom: it grows with the text size.
  auto nameWidth = [&] {
    // Each measurement first moves the screen on by 0.1 seconds, so a size sent just before is
    // laid out when the frame is read. A label not yet drawn gives 0, which the wait below passes
    // over.
    app_->advance(0.1);
    const ui::View* name = app_->find(ui::byText("Guest"), sidebar_->view());
    return name ? name->frame().width() : 0.0;
  };
  ASSERT_TRUE(settle([&] { return nameWidth() > 0; })) << app_->dump(sidebar_->view());
  // This width is taken with no override set, and the last check returns to it once the override
  // is cleared.
  const double system = nameWidth();
  users_->setOverrideDynamicTypeSize.send(models::ZorbDynamicTypeSize::xxxLarge);
  EXPECT_GT(nameWidth(), system);
  users_->setOverrideDynamicTypeSize.send(models::ZorbDynamicTypeSize::xSmall);
  EXPECT_LT(nameWidth(), system);
  users_->setOverrideDynamicTypeSize.send(std::nullopt);
  EXPECT_DOUBLE_EQ(nameWidth(), system);
}

}  // namespace
}  // namespace zorb::shell
