// The sign-in group and its button and spinner: order, analytics, the
// native social-network option arriving late or failed, busy providers,
// cancelled and failed sign-ins.
#include "app/session/screens/login_buttons.h"

#include <gtest/gtest.h>

#include "app/session/recording_host_event.h"
#include "app/session/screens/login_button.h"
#include "app/session/screens/login_loading_view.h"
#include "app/session/screens/screens_fixture.h"
#include "platform/authservices/web_authentication_session.h"

namespace zorb::session::screens {
namespace {

using namespace ui::nodes;
using testing::ScreensFixture;

// Shows the sign-in group alone in a test window and plays the outside world by hand: web_ and
// google_ hold a started sign-in until the test cancels, fails or finishes it. What the group did
// is read from host_ events and logs, the window's alerts and opened URLs, and the model.
class LoginButtonsTest : public ScreensFixture {
 protected:
  // An existing model is kept, so offline counts only in the call that makes the model; a second
  // show() in one test changes just the window and the installed flag.
  void show(bool vaneInstalled = false, bool offline = true) {
    if (!model_) makeModel(offline);
    auto& app = makeApp();
    // Installed before the root is set, because the group's order depends on the answer. The flag
    // is captured by value since the callback outlives this call.
    app.window().system().canOpenURL = [vaneInstalled](const std::string& url) {
      return url != kVaneAppURL || vaneInstalled;
    };
    controller_ = std::make_shared<ui::HostingController>(
        Component([this](ui::BuildContext& ctx) {
          // Stands in for the owning screen's state: whether all options are revealed lives here,
          // and the group changes it through the binding.
          auto all = ctx.state<bool>(false);
          return LoginButtons(context_, all.binding()).padding(20);
        }));
    app.setRoot(controller_);
    host_->root = controller_;
    app.advance(0.1);
  }
  // Accessibility ids of the sign-in buttons from top to bottom.
  std::vector<std::string> order() {
    // Pairs sort by their top edge first, which gives the order on screen. Buttons not in the tree
    // are skipped, so comparing the result also checks which ones exist.
    std::vector<std::pair<double, std::string>> found;
    for (const char* id : {"login.vane", "login.google", "login.apple", "login.email"}) {
      if (ui::View* v = find(id)) found.emplace_back(app_->frameInWindow(*v).minY(), id);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [y, id] : found) out.push_back(id);
    return out;
  }
  std::vector<std::string> tappedProviders() {
    std::vector<std::string> out;
    for (const auto* e : host_->eventsNamed("auth_login_tapped")) out.push_back(e->properties["provider"]);
    return out;
  }
  // Also false when the button itself is not in the tree.
  bool spinnerIn(const std::string& id) {
    ui::View* button = find(id);
    return button && app_->find(ui::byId("loginSpinner"), button) != nullptr;
  }
  std::vector<ui::AlertRecord>& alerts() { return app_->window().system().alerts; }
  // A second owner of the controller besides the window: a test that wants the group gone must
  // reset this too.
  std::shared_ptr<ui::HostingController> controller_;
};

TEST_F(LoginButtonsTest, VaneGoesFirstOnlyWhenItsAppIsInstalled) {
  static const struct {
    bool installed;
    std::vector<std::string> order;
    const char* provider;
  } cases[] = {
      {true, {"login.vane", "login.google", "login.apple"}, "nativeVane"},
      {false, {"login.google", "login.apple", "login.vane"}, "webVane"},
  };
  for (const auto& c : cases) {
    // host_ lives through both cases, so the first case's tap would otherwise be counted in the
    // second.
    host_->events.clear();
    show(c.installed);
    EXPECT_EQ(order(), c.order);
    app_->tap(*find("login.vane"));
    app_->advance(0.1);
    EXPECT_EQ(tappedProviders(), std::vector<std::string>{c.provider}) << "one event per tap";
    // Drops the window so that the next show() builds the group anew with the other answer from
    // canOpenURL.
    app_.reset();
  }
}

TEST_F(LoginButtonsTest, OtherOptionsRevealsEmailForGood) {
  show();
  app_->tap(*find("login.otherOptions"));
  app_->advance(0.6);
  EXPECT_EQ(order(), (std::vector<std::string>{"login.google", "login.apple", "login.vane", "login.email"}));
  EXPECT_EQ(find("login.otherOptions"), nullptr);
}

// The tap comes before the model has any option for the app, so it has to be remembered: the
// button shows it is waiting, and the option's arrival opens the app without another tap.
TEST_F(LoginButtonsTest, NativeVaneTappedEarlyWaitsForItsOptionThenOpensTheApp) {
  show(/*vaneInstalled=*/true);
  app_->tap(*find("login.vane"));
  app_->advance(0.4);
  EXPECT_TRUE(visible("login.vane.waiting"));
  EXPECT_TRUE(app_->window().system().openedURLs.empty());

  AuthOptionSet options;
  options.insert(AuthOption{AuthProvider::provider(OAuth2Provider::vaneIos),
                            AuthRequest{"https://vane.example/authorize?client_id=z", "oauth-cookie"}});
  model_->authOptions.send(options);
  app_->advance(0.4);
  EXPECT_EQ(find("login.vane.waiting"), nullptr);
  ASSERT_EQ(app_->window().system().openedURLs.size(), 1u);
  // The cookie that came with the request is kept by the model's sign-in as the app is opened.
  EXPECT_EQ(model_->signIn().nativeVaneoauth2Cookie(), "oauth-cookie");

  // Now the option is there: a second tap opens the app at once.
  app_->tap(*find("login.vane"));
  app_->advance(0.1);
  EXPECT_EQ(find("login.vane.waiting"), nullptr);
  // The list keeps growing, so 2 means one URL from the early tap and one from this tap.
  EXPECT_EQ(app_->window().system().openedURLs.size(), 2u);
}

TEST_F(LoginButtonsTest, NativeVaneOptionThatFailedEndsInTheAlert) {
  show(/*vaneInstalled=*/true);
  app_->tap(*find("login.vane"));
  app_->advance(0.1);
  AuthOptionSet options;
  // The option holds an error in place of a request, which ends the wait as well. The alert shows
  // a fixed message, while the failure itself goes to the log.
  options.insert(AuthOption{AuthProvider::provider(OAuth2Provider::vaneIos), SessionError(Error("rpc", "unavailable"))});
  model_->authOptions.send(options);
  app_->advance(0.4);
  EXPECT_EQ(find("login.vane.waiting"), nullptr);
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].title, "Error");
  EXPECT_EQ(alerts()[0].message, kNativeVaneOptionFailedMessage);
  EXPECT_TRUE(host_->log_.has("Failed to get auth option native vaneIos: ", telemetry::LogLevel::error));
}

TEST_F(LoginButtonsTest, BusyProviderShowsItsSpinnerAndCancelledWebSignInIsSilent) {
  show();
  app_->tap(*find("login.otherOptions"));
  app_->advance(0.6);
  app_->tap(*find("login.email"));
  app_->advance(0.2);
  EXPECT_TRUE(spinnerIn("login.email"));
  EXPECT_FALSE(spinnerIn("login.google"));
  ASSERT_NE(web_->latest(), nullptr);
  web_->latest()->cancel();
  // The cancellation has reached the model once no provider is marked as loading; only then does a
  // missing spinner mean anything.
  waitFor([&] { return !model_->currentLoadingAuthProvider.value().has_value(); });
  // Longer than the 0.3 s a Google failure's alert waits, so an alert merely running late would
  // still be caught.
  app_->advance(0.5);
  EXPECT_FALSE(spinnerIn("login.email"));
  EXPECT_TRUE(alerts().empty()) << "a sign-in the user cancelled shows nothing";
  EXPECT_EQ(tappedProviders(), std::vector<std::string>{"email"});
}

TEST_F(LoginButtonsTest, FailedWebSignInIsLoggedAndAlerted) {
  show();
  // show() reports the app as not installed, so this tap takes the web route and not the wait for
  // a native option.
  app_->tap(*find("login.vane"));
  app_->advance(0.1);
  ASSERT_NE(web_->latest(), nullptr);
  web_->latest()->fail(Error("network", "The accounts site could not be reached", 7));
  waitFor([&] { return !alerts().empty(); });
  ASSERT_EQ(alerts().size(), 1u);
  // Unlike a failed native option, a failed web sign-in shows the error's own message.
  EXPECT_EQ(alerts()[0].message, "The accounts site could not be reached");
  EXPECT_TRUE(host_->log_.has("Login with provider(vane) error: ", telemetry::LogLevel::error));
}

TEST_F(LoginButtonsTest, GoogleFailureAlertsAfterItsDelayAndAppleNeverSpins) {
  show();
  app_->tap(*find("login.google"));
  app_->advance(0.1);
  ASSERT_EQ(google_->attempts().size(), 1u);
  EXPECT_TRUE(spinnerIn("login.google"));
  google_->fail(0, Error("com.google.GIDSignIn", "Keychain error", -2));
  // Waits for the log line and not for the alert, because the failure is logged at once and the
  // alert follows later.
  waitFor([&] { return host_->log_.has("Login with Google error: "); });
  // The two steps of 0.2 s lie on either side of the 0.3 s delay: nothing at 0.2, one alert by
  // 0.4.
  app_->advance(0.2);
  EXPECT_TRUE(alerts().empty()) << "the alert waits 0.3 s";
  app_->advance(0.2);
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].message, "Keychain error");

  app_->tap(*find("login.apple"));
  app_->advance(0.1);
  // Apple's attempt is still counted as a tap below, but its button shows no spinner.
  EXPECT_FALSE(spinnerIn("login.apple"));
  EXPECT_EQ(tappedProviders(), (std::vector<std::string>{"google", "apple"}));
}

TEST_F(LoginButtonsTest, AlertOfAGroupThatIsGoneIsDropped) {
  show();
  app_->tap(*find("login.google"));
  app_->advance(0.1);
  google_->fail(0, Error("com.google.GIDSignIn", "Keychain error", -2));
  // From here the alert is pending: the failure has been handled, but its delay has not run out.
  waitFor([&] { return host_->log_.has("Login with Google error: "); });
  app_->setRoot(std::make_shared<ui::ViewController>());
  // Without this the fixture's own pointer would keep the old controller alive after the root was
  // replaced, and the group would not really be gone.
  controller_.reset();
  app_->advance(0.5);
  EXPECT_TRUE(alerts().empty());
}

TEST_F(LoginButtonsTest, SpinnerShowsOnlyAfterItsDelayAndTheGlowFollowsTheBusyFlag) {
  makeModel(true);
  auto& app = makeApp();
  // The reference to the hosting controller is kept so that the content can be swapped below
  // within the same window.
  auto& hosting = app.setRoot(VStack({LoginLoadingView(loop_, {}), LoginButton(true, [] {}, Text("Busy"), 20),
                                      LoginButton(false, [] {}, Text("Idle"), 20)}));
  app.advance(0.05);
  ui::View* spinner = app.find(ui::byId("loginSpinner"));
  ASSERT_NE(spinner, nullptr);
  // Before its delay the spinner is already in the tree and only its shape is hidden, so the test
  // checks visibility and not presence.
  EXPECT_FALSE(app.isVisible(*app.find(ui::byType("Shape"), spinner)));
  app.advance(0.5);
  EXPECT_TRUE(app.isVisible(*app.find(ui::byType("Shape"), app.find(ui::byId("loginSpinner")))));
  auto glows = app.findAll(ui::byId("loginButton.glow"));
  // Both buttons carry a glow view whatever their flag; busy decides only whether it can be seen.
  // The first found belongs to the busy button.
  ASSERT_EQ(glows.size(), 2u);
  EXPECT_TRUE(app.isVisible(*app.find(ui::byType("Shape"), glows[0])));
  EXPECT_FALSE(app.isVisible(*app.find(ui::byType("Shape"), glows[1])));

  // A spinner taken away before its start never shows and its start does nothing.
  hosting.setRoot(LoginLoadingView(loop_, {}));
  // Short enough that the spinner's start is still pending when the view is removed; the 0.2 s
  // after that gives the start time to fire on a view that is gone.
  app.advance(0.05);
  hosting.setRoot(Text("gone"));
  app.advance(0.2);
  EXPECT_EQ(app.find(ui::byId("loginSpinner")), nullptr);
}

TEST_F(LoginButtonsTest, GoogleSignInThroughTheButtonSignsIn) {
  // Needs a model that is not offline, since this sign-in has to go all the way to credentials.
  show(/*vaneInstalled=*/false, /*offline=*/false);
  app_->tap(*find("login.google"));
  app_->advance(0.1);
  ASSERT_EQ(google_->attempts().size(), 1u);
  google_->finish(0, {.userID = "gus", .idToken = "gus@example.com", .email = "gus@example.com", .description = "gus"});
  // The Google result is only the first half: the model must still turn it into a signed-in state
  // before the credentials can be checked.
  waitFor([&] { return model_->zorbState.value() == ZorbState::authed(); });
  ASSERT_TRUE(model_->credentials.value().has_value());
  EXPECT_TRUE(model_->credentials.value()->isAuthed());
  app_->advance(0.5);
  EXPECT_FALSE(spinnerIn("login.google"));
  EXPECT_TRUE(alerts().empty());
}

// The busy flag changes how the button looks and does not block it; anything that must not run
// twice has to be guarded in the action.
TEST_F(LoginButtonsTest, TappingABusyButtonStillRunsItsAction) {
  makeModel(true);
  auto& app = makeApp();
  int taps = 0;
  app.setRoot(LoginButton(true, [&] { ++taps; }, Text("Busy"), 20).accessibilityIdentifier("b"));
  app.advance(0.1);
  app.tap(*app.find(ui::byId("b")));
  app.advance(0.1);
  EXPECT_EQ(taps, 1);
}

}  // namespace
}  // namespace zorb::session::screens
