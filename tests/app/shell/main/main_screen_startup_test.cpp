/*
 * Runs the app's start-up chain, from scene delegate to root controller to main screen, over a
 * session model and checks what links, gates and stored settings lead to. connect() starts a scene
 * from the fixture's members, and the root controller asks mainScreen() for the main screen, which
 * is built once and then reused. Lines the main screen hands on gather in calls_, log lines in
 * logs_ and alerts in alertsShown_, and the tests wait on these while the loop runs. vm_ is shared
 * by the link manager, the scene and the root controller, so a subject sent on it stands for a
 * request from any of them. A further connect() acts as a relaunch over the same settings.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/chat/conversations_manager.h"
#include "app/session/model_fixture.h"
#include "app/shell/main/main_screen_controller.h"
#include "app/shell/main/main_view_model.h"
#include "app/shell/startup/scene_delegate.h"
#include "platform/foundation/temp_folder.h"

namespace zorb::shell {
namespace {

using Lines = std::vector<std::string>;

// The app as start-up builds it, with the main screen over a conversation
// store of the session's backend, against the development backend.
class StartupTest : public session::testing::ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    auto opened = foundation::UserDefaults::open(folder_ / "settings.json");
    // A fatal failure in SetUp keeps the test body from running, so the tests can use store_
    // without a null check.
    ASSERT_TRUE(opened);
    store_ = std::move(*opened);
    // A folder, a plain file and a dot file are planted before any scene exists, so that the first
    // launch has something to clean up and something to spare.
    std::filesystem::create_directories(folder_ / "tmp" / "old");
    std::ofstream(folder_ / "tmp" / "a.jpg") << "x";
    std::ofstream(folder_ / "tmp" / ".keep") << "x";
    makeModel();
    DeeplinkConfig config;
    config.webHost = "zorb.example";
    links_ = std::make_unique<DeeplinkManager>(config, vm_, DeeplinkHooks{.loop = &loop_});
  }
  void TearDown() override {
    // The scene holds the addresses of tips_ and adNetwork_, which are declared after it and so
    // would be destroyed before it. Resetting it here also comes before the base fixture takes
    // down what the scene uses.
    scene_.reset();
    ModelFixture::TearDown();
  }

  std::shared_ptr<MainScreenController> mainScreen() {
    // Both the root controller and the tests come through here; building once means they talk to
    // the same controller and calls_ has one source.
    if (!main_) {
      // The backend is looked up through model_ at each call, so it follows the session model
      // instead of being fixed when the store is made.
      conversations_ = chat::ConversationsManager::create(
          loop_, [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return model_->backend(); });
      main_ = std::make_shared<MainScreenController>(
          [this] {
            chat::UserManagerDependencies u;
            u.loop = &loop_;
            u.store = store_.get();
            u.credentials = [this] { return model_->credentials.value(); };
            MainViewModelDependencies d;
            d.loop = &loop_;
            d.userManager = chat::UserManager::create(std::move(u));
            d.conversationsManager = conversations_;
            return MainViewModel::create(std::move(d));
          },
          [this](std::shared_ptr<MainViewModel> model) {
            MainViewControllerDependencies d;
            d.mainViewModel = std::move(model);
            d.isSignedIn = [this] {
              // The credentials are copied once, then checked: having none counts as signed out,
              // and otherwise isAuthed() decides.
              const auto credentials = model_->credentials.value();
              return credentials && credentials->isAuthed();
            };
            return std::make_shared<MainViewController>(std::move(d));
          });
      main_->backend = [this]() -> std::shared_ptr<backend::ZorbBackendProtocol> { return model_->backend(); };
      recording_ = main_->recorded.sink([this](const std::string& line) { calls_.push_back(line); });
    }
    return main_;
  }

  // Each call builds a new scene and then drops the previous one, while the settings, the session
  // model and the main screen stay. That lets a test launch several times in a row and see what
  // the stored settings change.
  void connect(ui::SceneConnectionOptions options) {
    SceneDependencies d;
    d.loop = &loop_;
    // Background work is put on the main loop too, so one loop drives everything and a test needs
    // no second thread to wait for.
    d.background = &loop_;
    d.viewModel = &vm_;
    d.session = model_;
    d.store = store_.get();
    d.makeWindow = [this] { return ui::Window::make({390, 844}, {47, 0, 34, 0}, timeline_); };
    d.makeRoot = [this] {
      RootDependencies r;
      r.loop = &loop_;
      r.viewModel = &vm_;
      r.session = model_;
      r.makeOnboarding = [] { return std::make_shared<ui::ViewController>(); };
      r.makeMainScreen = [this] { return mainScreen(); };
      r.makeRecoverableOverlay = [] { return std::make_shared<ui::ViewController>(); };
      r.log = [this](std::string_view line, telemetry::LogLevel) { logs_.emplace_back(line); };
      // Every gate but allow_authless is closed, and allowAuthless_ is read at each check, so a
      // test can open that gate while the scene is running.
      r.checkGate = [this](const std::string& gate) { return gate == "allow_authless" && allowAuthless_; };
      // The alert is recorded instead of shown, with its actions kept in order, so tests address a
      // button by its index.
      r.presentAlert = [this](std::string title, std::string message, std::vector<ui::AlertAction> actions) {
        ui::AlertRecord record;
        record.title = std::move(title);
        record.message = std::move(message);
        record.actions = std::move(actions);
        alertsShown_.push_back(std::move(record));
      };
      return std::make_shared<RootViewController>(r);
    };
    d.links = [this] { return links_.get(); };
    d.temporaryFolder = folder_ / "tmp";
    d.tips = &tips_;
    d.adNetwork = &adNetwork_;
    scene_ = std::make_unique<SceneDelegate>(d);
    scene_->connect(options);
  }
  // Waits until the main screen handed on `line`.
  void waitFor(const std::string& line) {
    // The whole record is searched, so a line handed on before the call ends the wait at once. Two
    // waits in a row therefore show that both lines came, not which came first.
    runUntil([&] { return std::find(calls_.begin(), calls_.end(), line) != calls_.end(); });
  }

  // Declared first and so destroyed last, after the settings store whose file lies in this folder.
  foundation::testing::TempFolder folder_;
  std::unique_ptr<foundation::UserDefaults> store_;
  ViewModel vm_{std::nullopt, nullptr};
  std::unique_ptr<DeeplinkManager> links_;
  std::unique_ptr<SceneDelegate> scene_;
  std::shared_ptr<chat::ConversationsManager> conversations_;
  std::shared_ptr<MainScreenController> main_;
  runtime::Cancellable recording_;
  Lines calls_;
  Lines logs_;
  std::vector<ui::AlertRecord> alertsShown_;
  bool allowAuthless_ = false;
  ui::TipsCenter tips_;
  analytics::AdNetworkAttribution adNetwork_;
};

// The link is part of the connection options, so it arrives before there is any session. The test
// follows it through the making of the anonymous account to the shared conversation.
TEST_F(StartupTest, ColdLaunchLinkReachesTheRootControllerAfterTheWindowIsUp) {
  ui::SceneConnectionOptions options;
  options.userActivities.push_back({ui::kBrowsingWebActivityType, "https://zorb.example/share/abc"});
  connect(options);
  ASSERT_TRUE(scene_->window());
  EXPECT_EQ(scene_->window()->rootViewController(), scene_->root().get());
  // Signed out: an anonymous account is made first, then the conversation opens.
  waitFor("shared conversation abc");
  waitFor("reload for session");
  ASSERT_TRUE(model_->credentials.value());
  EXPECT_TRUE(model_->credentials.value()->authlessCredentials());
  EXPECT_FALSE(mainScreen()->shouldShowKeyboardOnAppear()) << "a conversation from a share link pops no keyboard";
  // The settings file is new for each test, so the first launch counts from nothing to 1.
  EXPECT_EQ(store_->integer("appOpenCount"), 1);
  EXPECT_TRUE(store_->boolValue(kDidCleanUnwantedAssetsKey));
  // The clean-up takes files and folders alike but leaves names such as .keep that start with a
  // dot.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "tmp" / "a.jpg"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "tmp" / "old"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / "tmp" / ".keep"));
}

TEST_F(StartupTest, AConversationLinkInTheNextRunOfAnAnonymousUserOpensTheConversation) {
  // The first run makes the anonymous account and a conversation that belongs to it; the link
  // below carries that conversation's server ID.
  ASSERT_TRUE(complete(model_->setUpAuthlessCredentials()));
  auto created = complete(model_->calls().createConversation("", false));
  ASSERT_TRUE(created);
  const std::string conversation = *created;

  // The app starts again, from a link to that conversation.
  makeModel();
  ui::SceneConnectionOptions options;
  options.userActivities.push_back({ui::kBrowsingWebActivityType, "https://zorb.example/c/" + conversation});
  // No sign-in step follows the second makeModel(), so the conversation can only open if the new
  // model picks up the anonymous session of the first run.
  connect(options);
  waitFor("conversation " + conversation);
  // The streamed text is evaluated only when the expectation fails, that is when there is an
  // alert, so front() is not reached on an empty vector.
  EXPECT_TRUE(alertsShown_.empty()) << alertsShown_.front().title;
  ASSERT_TRUE(model_->credentials.value());
  EXPECT_TRUE(model_->credentials.value()->authlessCredentials());
  EXPECT_EQ(model_->zorbState.value(), session::ZorbState::authless());
}

TEST_F(StartupTest, AUniversalLinkOfAnotherActivityTypeRoutesNothing) {
  ui::SceneConnectionOptions options;
  // The address is the one that opens a shared conversation in the cold launch test; with only the
  // type changed, it is the type that decides.
  options.userActivities.push_back({"com.example.other", "https://zorb.example/share/abc"});
  connect(options);
  runUntil([&] { return std::find(logs_.begin(), logs_.end(), "Showing log in / onboarding") != logs_.end(); });
  // The search is repeated after the wait so that a wait ending without the line shows up as a
  // failure of its own.
  EXPECT_NE(std::find(logs_.begin(), logs_.end(), "Showing log in / onboarding"), logs_.end());
  // A routed link would have made an anonymous account first, so absent credentials show that
  // nothing was routed.
  EXPECT_EQ(model_->credentials.value(), std::nullopt);
  EXPECT_NE(scene_->root()->currentChild(), nullptr);
  EXPECT_EQ(scene_->root()->currentChild(), &scene_->root()->onboarding());
}

TEST_F(StartupTest, AMissingConversationShowsTheAccessAlert) {
  connect({});
  // The account has to be complete before the request goes out, so that what fails is the lookup
  // of the conversation and not the sign-in.
  ASSERT_TRUE(complete(model_->setUpAuthlessCredentials()));
  vm_.authenticateAndLoadConversation.send("no-such-conversation");
  runUntil([&] { return !alertsShown_.empty(); });
  EXPECT_EQ(alertsShown_[0].title, "You need access");
  // This one is an assertion because the next line reads index 1.
  ASSERT_EQ(alertsShown_[0].actions.size(), 2u);
  EXPECT_EQ(alertsShown_[0].actions[1].title, "Request access");
}

TEST_F(StartupTest, APromptLinkFillsTheComposerAndVoiceAsksAnonymousUsersToSignIn) {
  connect({});
  ASSERT_TRUE(complete(model_->setUpAuthlessCredentials()));
  // The query is decoded on the way: each plus becomes a space and %3F a question mark. The line
  // is expected right after the call, with no turn of the loop between.
  links_->handleURL("https://zorb.example/?q=What+is+a+fox%3F", false);
  EXPECT_EQ(calls_.back(), "composer text \"What is a fox?\"");
  // The conversation on screen has a reply: it is shared before sign-in.
  models::Conversation::Fields fields;
  // The expected share line is made of the server-side IDs, c-1 and r-2, and not of the reply's
  // local ID m-2.
  fields.conversationID = "c-1";
  models::Message reply;
  reply.localID = "m-2";
  reply.responseID = "r-2";
  reply.sender = models::Sender::zorb;
  conversations_->list().replaceConversations({models::Conversation(fields, {reply}, models::Date::now(loop_.clock()))});
  // The list selects by local ID, which the test never sets, so it is read back from the list that
  // was just replaced.
  conversations_->list().select(conversations_->list().conversations().value()->front().localID);
  links_->handleURL("orda-zorb://voice-mode", false);
  waitFor("share c-1 up to r-2");
  EXPECT_EQ(model_->zorbState.value(), session::ZorbState::login());
}

TEST_F(StartupTest, NewConversationWidgetStartsAnAnonymousSessionOnlyWhereAllowed) {
  connect({});
  // The login state is waited for first, so that finding it again below means that the request
  // changed nothing and not that start-up was still under way.
  runUntil([&] { return model_->zorbState.value() == session::ZorbState::login(); });
  vm_.authenticateAndLaunchNewConversation.send({});
  // There is no event to wait for when nothing should happen, so the backend gets 50 ms in which a
  // wrongly started session would show.
  serve(std::chrono::milliseconds(50));
  EXPECT_EQ(model_->zorbState.value(), session::ZorbState::login());
  // Opening the gate needs no new connect(), and the same request now leads to credentials.
  allowAuthless_ = true;
  vm_.authenticateAndLaunchNewConversation.send({});
  runUntil([&] { return model_->credentials.value().has_value(); });
  waitFor("reload for session");
}

TEST_F(StartupTest, TheRecoverableAccountOverlayIsShownOnce) {
  connect({});
  model_->recoverableAuthStatus.send(session::RecoverableAuthStatus::needMFA);
  runUntil([&] { return scene_->root()->recoverableOverlay() != nullptr; });
  auto* overlay = scene_->root()->recoverableOverlay();
  ASSERT_NE(overlay, nullptr);
  // The overlay's frame is only settled by a layout pass, so one is forced before the frames are
  // compared.
  scene_->window()->layoutIfNeeded();
  EXPECT_EQ(overlay->view()->frame(), scene_->root()->view()->bounds()) << "the overlay covers the whole screen";
  EXPECT_EQ(scene_->root()->view()->subviews().back().get(), overlay->view()) << "above the shown child";
  // Another status that needs the overlay must keep the existing one; comparing pointers tells it
  // from a fresh controller of the same kind.
  model_->recoverableAuthStatus.send(session::RecoverableAuthStatus::unconfirmedEmail);
  serve(std::chrono::milliseconds(20));
  EXPECT_EQ(scene_->root()->recoverableOverlay(), overlay);
  model_->recoverableAuthStatus.send(session::RecoverableAuthStatus::disconnected);
  serve(std::chrono::milliseconds(20));
  EXPECT_EQ(scene_->root()->recoverableOverlay(), overlay) << "disconnected leaves the screen as it is";
  // Only the absence of a status takes the overlay down, unlike disconnected above, which is a
  // status too.
  model_->recoverableAuthStatus.send(std::nullopt);
  runUntil([&] { return scene_->root()->recoverableOverlay() == nullptr; });
  EXPECT_EQ(scene_->root()->recoverableOverlay(), nullptr);
}

TEST_F(StartupTest, ThemeModeSetsTheWindowStyle) {
  // The mode is stored before the scene connects, so the dark style must come from the settings
  // and not from a later change.
  store_->set("themeMode", 2);
  connect({});
  EXPECT_EQ(scene_->window()->overrideUserInterfaceStyle(), ui::UserInterfaceStyle::dark);
  // The normal mode clears the window's override instead of setting a light one, leaving the style
  // to the system.
  mainScreen()->userManager()->updateThemeMode.send(models::ThemeMode::normal);
  EXPECT_EQ(scene_->window()->overrideUserInterfaceStyle(), std::nullopt);
}

// Three launches are traced: the first update fails and stores nothing, the second succeeds and
// stores 0, and the third finds the key and sends nothing.
TEST_F(StartupTest, TipsAreConfiguredAndTheConversionValueIsSentUntilOneUpdateSucceeds) {
  adNetwork_.nextFailure = analytics::AdNetworkAttribution::Failure{"not now", 10};
  tips_.configurationFailure = "already configured";
  connect({});
  EXPECT_EQ(tips_.configurations().size(), 1u) << "a failed configuration is ignored";
  ASSERT_EQ(adNetwork_.updates().size(), 1u);
  EXPECT_EQ(adNetwork_.updates()[0], (analytics::AdNetworkAttribution::Update{0, analytics::AdNetworkAttribution::CoarseValue::low, true}));
  // Presence of the key is what is checked, because the value stored on success is itself 0.
  EXPECT_FALSE(store_->contains("SKANLastConversionValue"));

  connect({});
  EXPECT_EQ(adNetwork_.updates().size(), 2u) << "sent again after a failure";
  EXPECT_EQ(store_->integer("SKANLastConversionValue"), 0);
  connect({});
  EXPECT_EQ(adNetwork_.updates().size(), 2u) << "nothing once 0 is stored";
}

}  // namespace
}  // namespace zorb::shell
