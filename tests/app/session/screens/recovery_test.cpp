// The account-recovery steps end to end: an e-mail sign-in through the
// development accounts site (played as the browser would) leads to each
// recoverable state by its address convention; the steps then talk to the
// development backend.
#include "app/session/screens/recoverable_auth_status_view.h"

#include <gtest/gtest.h>

#include <future>

#include "app/session/screens/mfa_view.h"
#include "app/session/screens/onboarding_view_controller.h"
#include "app/session/screens/screens_fixture.h"
#include "app/session/screens/unconfirmed_email_view.h"
#include "platform/http/url_session.h"
#include "platform/ui/render/view_renderer.h"
#include "platform/ui/text/freetype_text_measurer.h"
#include "platform/ui/views/text_input.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/accounts_site.h"
#include "tools/devbackend/dev_web_server.h"

#ifndef ZORB_RENDER_DIR
// Used when the build does not define the folder. The path is relative, so the pictures then land
// under the directory the test is run from.
#define ZORB_RENDER_DIR "renders"
#endif

namespace zorb::session::screens {
namespace {

using namespace ui::nodes;
using testing::ScreensFixture;

// Makes one request and blocks the calling thread until it is answered. The loop does not turn
// meanwhile, so the answer has to come without its help. The callback refers to the local promise,
// which stays in place because the function cannot return before the value is set.
Result<http::HttpResponse> get(const std::string& url) {
  std::promise<Result<http::HttpResponse>> answer;
  // Redirects are not followed because the tests need the 302 itself: its location header is what
  // they hand to the sign-in sheet.
  auto transfer = http::UrlSession::shared().start({.url = url, .followRedirects = false},
                                                   [&](Result<http::HttpResponse> r) { answer.set_value(std::move(r)); });
  return answer.get_future().get();
}

// Returns the first header whose name matches exactly, case included, so callers ask for
// "location" in lower case. A missing header gives an empty string, the same as an empty value.
std::string header(const http::HttpResponse& response, const std::string& name) {
  for (const auto& [n, v] : response.headers) {
    if (n == name) return v;
  }
  return {};
}

class RecoveryTest : public ScreensFixture {
 protected:
  void SetUp() override {
    ScreensFixture::SetUp();
    // The site works on the same account registry as the backend, so an account created or
    // confirmed through the site is at once known to the server the model talks to. The routes are
    // in place before the site starts.
    devbackend::serveAccountsSite(site_, server_.accounts());
    ASSERT_TRUE(site_.start());
    // "Verify" on the unconfirmed-address step opens this page, and the test then plays the
    // browser on the address that was opened.
    context_->accountsHost = site_.baseURL() + "/confirm";
    // The address is read when the profile is asked for, so it is the one from the latest sign-in
    // and not the one at set-up, which is empty.
    context_->currentProfile = [this] {
      models::UserProfile profile;
      profile.email = address_;
      return std::optional<models::UserProfile>(profile);
    };
    context_->startNewConversation = [this] { ++newConversations_; };
  }

  // Signs in with e-mail through the accounts site: the sheet opens, the
  // browser submits the address, and the site's redirect ends the sheet.
  void signInWithEmail(const std::string& address) {
    address_ = address;
    makeModel(false);
    // Remembers the sheet of an earlier sign-in, if there was one, so that the wait below ends
    // only when a new sheet has opened.
    const auto before = web_->latest();
    // The sign-in runs on its own because it cannot finish until the redirect below arrives.
    // Waiting for it here would never end.
    runtime::spawnDetached(loop_, model_->signIn().authenticate(AuthProvider::email()));
    waitFor([&] { return web_->latest() != before; });
    auto page = get(site_.baseURL() + "/sign-in/email?address=" + address);
    ASSERT_TRUE(page.ok());
    ASSERT_EQ(page->statusCode, 302);
    const std::string location = header(*page, "location");
    // The prefix "sessionCookie=" is 14 characters long, so this keeps all that follows it: a
    // location ending in "sessionCookie=abc" gives "abc". Nothing may come after the cookie, or it
    // would be taken along.
    cookie_ = location.substr(location.find("sessionCookie=") + 14);
    web_->latest()->redirect(location);
    // A sign-in ends either in a recoverable status or fully signed in, depending on the address.
    // Accepting both lets one helper serve either kind, and the tests then assert which one they
    // got.
    waitFor([&] { return model_->recoverableAuthStatus.value().has_value() || model_->zorbState.value() == ZorbState::authed(); });
  }
  // Hosts the recovery view directly, without the onboarding screen around it. It needs the model
  // made by signInWithEmail, so that has to run first.
  void showRecovery(ui::TestAppOptions options = {}) {
    auto& app = makeApp(options);
    controller_ = std::make_shared<ui::HostingController>(RecoverableAuthStatusView(context_));
    app.setRoot(controller_);
    host_->root = controller_;
    app.advance(0.1);
  }
  void typeCode(const std::string& code) {
    auto* input = dynamic_cast<ui::TextInput*>(app_->find(ui::byType("TextField"), find("mfa.code")));
    // A missing field ends only this helper and not the calling test, as any fatal assertion in a
    // function does. The test is marked as failed but runs on.
    ASSERT_NE(input, nullptr) << app_->dump();
    // As a paste over the whole field: the field's own editing path.
    input->replace({0, input->utf16().size()}, code);
    app_->advance(0.1);
  }
  // The placeholder keeps a missing field apart from an empty one, so a failed comparison tells
  // which it was.
  std::string codeShown() {
    auto* input = dynamic_cast<ui::TextInput*>(app_->find(ui::byType("TextField"), find("mfa.code")));
    return input ? input->text() : std::string("<none>");
  }
  std::vector<ui::AlertRecord>& alerts() { return app_->window().system().alerts; }
  bool logMentions(const std::string& text) {
    // Log lines may be added from other threads, so the list is read under its lock. The search is
    // for a substring at any level, so a code hidden inside a longer message is found as well.
    std::lock_guard lock(host_->log_.mutex);
    for (const auto& [line, level] : host_->log_.lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Serves from the registry held by server_ in the base fixture. As a member of the derived class
  // it is destroyed before the base's members, so the site is gone before the registry it uses.
  devbackend::DevWebServer site_;
  std::string address_;
  // The session cookie of the last sign-in, cut from the redirect. It stands in for the browser's
  // own when a test confirms the address.
  std::string cookie_;
  int newConversations_ = 0;
  std::shared_ptr<ui::HostingController> controller_;
};

TEST_F(RecoveryTest, AccountsSiteAnswersBadRequestsClearly) {
  // A missing address, an empty one and one without an at sign are all 400, as is a confirmation
  // without a cookie. A cookie that is present but unknown is 404 instead.
  static const struct {
    const char* path;
    long status;
  } cases[] = {
      {"/sign-in", 200},
      {"/sign-in/email", 400},
      {"/sign-in/email?address=", 400},
      {"/sign-in/email?address=no-at-sign", 400},
      {"/confirm", 400},
      {"/confirm?sessionCookie=unknown", 404},
  };
  for (const auto& c : cases) {
    auto page = get(site_.baseURL() + c.path);
    ASSERT_TRUE(page.ok()) << c.path;
    EXPECT_EQ(page->statusCode, c.status) << c.path;
  }
}

TEST_F(RecoveryTest, EmailSignInThroughTheOnboardingScreenAndTheAccountsSite) {
  makeModel(false);
  auto& app = makeApp();
  auto onboarding = std::make_shared<OnboardingViewController>(context_);
  app.setRoot(onboarding);
  host_->root = onboarding;
  model_->showLogin();
  // Takes the screen past its 1.1 s appearance delay, since the sign-in buttons cannot be tapped
  // before they exist.
  app.advance(2);
  app.tap(*find("login.otherOptions"));
  app.advance(0.6);
  app.tap(*find("login.email"));
  waitFor([&] { return web_->latest() != nullptr; });
  app.advance(0.3);
  // Looked for inside the e-mail button, so a spinner on another button would not pass. The sheet
  // is still open at this point and the sign-in is pending.
  EXPECT_NE(app.find(ui::byId("loginSpinner"), find("login.email")), nullptr) << "the e-mail button is busy";
  auto page = get(site_.baseURL() + "/sign-in/email?address=gia@example.com");
  ASSERT_TRUE(page.ok());
  web_->latest()->redirect(header(*page, "location"));
  waitFor([&] { return model_->zorbState.value() == ZorbState::authed(); });
  EXPECT_FALSE(model_->recoverableAuthStatus.value().has_value());
  // Read back from the stored credentials rather than from the live value, so this shows that the
  // sign-in was written and not only announced.
  ASSERT_TRUE(model_->readAuthedCredentials().has_value()) << "stored for the next start";
  EXPECT_EQ(model_->readAuthedCredentials()->authedCredentials()->signInMethod, "email");
}

TEST_F(RecoveryTest, SecondFactorWrongCodeThenTheRightOneSignsInAndRemovesTheScreen) {
  signInWithEmail("ann+mfa@example.com");
  ASSERT_EQ(model_->recoverableAuthStatus.value(), RecoverableAuthStatus::needMFA);
  showRecovery();
  // The device list is loaded from the backend, so the test waits for it to arrive before
  // counting. The account has one authenticator app and one security key.
  waitFor([&] { return find("mfa.device.totp-1") || app_->findAll(ui::byId("mfa.icon.key")).size() > 0; });
  ASSERT_EQ(app_->findAll(ui::byId("mfa.icon.app.badge")).size(), 1u);
  ASSERT_EQ(app_->findAll(ui::byId("mfa.icon.key")).size(), 1u);
  EXPECT_NE(find("action.Try another way"), nullptr);

  app_->tap(*app_->findAll(ui::byId("mfa.icon.app.badge"))[0]);
  app_->advance(0.6);
  ASSERT_NE(find("mfa.code"), nullptr);
  // Eight characters go in and the first six stay. The cut text is also what the log is searched
  // for further down, since that is what gets sent.
  typeCode("13579135");
  EXPECT_EQ(codeShown(), "135791") << "a pasted code is cut to six characters";

  app_->tap(*find("action.Verify"));
  waitFor([&] { return !alerts().empty(); });
  // A wrong code raises an alert and leaves the code step in place, so the next code can be typed
  // without choosing the device again.
  EXPECT_EQ(find("mfa.success"), nullptr);
  EXPECT_TRUE(host_->log_.has("Finish MFA error: ", telemetry::LogLevel::warning));
  EXPECT_FALSE(logMentions("135791")) << "the typed code never reaches the log";

  // typeCode replaces the whole field, so nothing of the wrong code is left in front of the right
  // one.
  typeCode(devbackend::kDevOneTimePassword);
  app_->tap(*find("action.Verify"));
  waitFor([&] { return find("mfa.success") != nullptr; });
  EXPECT_EQ(model_->zorbState.value(), ZorbState::authed());
  // The user is signed in at once, but the status that keeps this screen up is held for half a
  // second so that the success step can be seen. The 0.6 s step below passes that point.
  EXPECT_EQ(model_->recoverableAuthStatus.value(), RecoverableAuthStatus::needMFA) << "cleared only after 0.5 s";
  app_->advance(0.6);
  EXPECT_FALSE(model_->recoverableAuthStatus.value().has_value());
  EXPECT_EQ(find("mfa"), nullptr);
}

TEST_F(RecoveryTest, SecurityKeyIsUnsupportedAndItsChallengeNeverReachesTheLog) {
  signInWithEmail("bo+mfa@example.com");
  showRecovery();
  waitFor([&] { return !app_->findAll(ui::byId("mfa.icon.key")).empty(); });
  app_->tap(*app_->findAll(ui::byId("mfa.icon.key"))[0]);
  waitFor([&] { return host_->log_.has("Showing security key challenge"); });
  EXPECT_NE(find("mfa.securityKeyMessage"), nullptr);
  EXPECT_EQ(find("mfa.code"), nullptr);
  {
    // The lock is held for this block only, so that the taps after it can write to the log again.
    std::lock_guard lock(host_->log_.mutex);
    for (const auto& [line, level] : host_->log_.lines) {
      // The prefix finds the line and the equality then demands that nothing follows it. A line
      // with the challenge appended would match the first and fail the second.
      if (line.starts_with("Showing security key challenge")) {
        EXPECT_EQ(line, "Showing security key challenge") << "the challenge stays out of the log";
        EXPECT_EQ(level, telemetry::LogLevel::success);
      }
    }
  }
  // "Back" returns to the list; "Verify" stays disabled without a code.
  app_->tap(*find("action.Back"));
  app_->advance(0.3);
  EXPECT_EQ(find("mfa.selected"), nullptr);
}

TEST_F(RecoveryTest, ChoosingADeviceWithoutSignedInCredentialsReturnsToTheListAndLogsNoCode) {
  signInWithEmail("cy+mfa@example.com");
  showRecovery();
  waitFor([&] { return !app_->findAll(ui::byId("mfa.icon.app.badge")).empty(); });
  app_->tap(*app_->findAll(ui::byId("mfa.icon.app.badge"))[0]);
  app_->advance(0.3);
  // Puts a code into the field so that the last check has something to look for: the code must not
  // turn up in the log even when the attempt fails for another reason.
  typeCode("864200");
  waitFor([&] { return find("action.Back") != nullptr; });
  ASSERT_NE(find("action.Back"), nullptr);
  app_->tap(*find("action.Back"));
  app_->advance(0.3);
  // These credentials carry no session cookie, so the next choice of a device has no session to
  // work with and must fail before any code is asked for.
  model_->credentials.send(Credentials::authless({.anonUserID = "anon", .challenge = "c", .signature = "s"}));
  // The screen redraws for the new credentials; the device list comes back
  // on the loop's time.
  app_->advance(0.3);
  waitFor([&] { return !app_->findAll(ui::byId("mfa.icon.app.badge")).empty(); });
  // The icons are looked up anew, because the list was rebuilt after "Back" and after the change
  // of credentials, and earlier pointers may belong to views that are gone.
  auto badges = app_->findAll(ui::byId("mfa.icon.app.badge"));
  ASSERT_FALSE(badges.empty());
  app_->tap(*badges[0]);
  app_->advance(0.3);
  ASSERT_FALSE(alerts().empty());
  EXPECT_EQ(alerts().back().message, "Please try a different login method. (no session ID)");
  // The failed choice is undone: no device stays selected, so the user is back at the list and can
  // pick another way.
  EXPECT_EQ(find("mfa.selected"), nullptr);
  EXPECT_TRUE(host_->log_.has("Couldn't get session ID in MFA for ", telemetry::LogLevel::error));
  EXPECT_FALSE(logMentions("864200"));
}

TEST_F(RecoveryTest, UnconfirmedAddressFinishesOnceAfterItIsConfirmed) {
  signInWithEmail("dee+unconfirmed@example.com");
  ASSERT_EQ(model_->recoverableAuthStatus.value(), RecoverableAuthStatus::unconfirmedEmail);
  showRecovery();
  ASSERT_NE(find("unconfirmedEmail"), nullptr);
  EXPECT_EQ(ui::shownText(*app_->find(ui::byType("Label"), find("recovery.description"))),
            unconfirmedEmailDescription("dee+unconfirmed@example.com"));
  EXPECT_EQ(host_->eventsNamed("email_confirmation_viewed").size(), 1u);

  // Coming back before confirming: the check is not accepted; nothing changes.
  context_->sceneDidBecomeActive.send({});
  // Nothing marks a check that was turned down, so there is no event to wait for. The loop is kept
  // running for 300 ms of real time to give the check a chance to come back.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  waitFor([&] { return std::chrono::steady_clock::now() >= until; });
  EXPECT_TRUE(host_->eventsNamed("email_confirmation_finished").empty());
  EXPECT_NE(model_->zorbState.value(), ZorbState::authed());

  // "Verify" opens the accounts site; the browser confirms the address there.
  app_->tap(*find("action.Verify"));
  app_->advance(0.1);
  ASSERT_EQ(app_->window().system().openedURLs.size(), 1u);
  // The opened address is the accounts host set in SetUp. The browser would bring its own cookie,
  // so the test adds the one kept from the sign-in, which tells the site which account to confirm.
  auto confirmed = get(app_->window().system().openedURLs[0] + "?sessionCookie=" + cookie_);
  ASSERT_TRUE(confirmed.ok());
  EXPECT_EQ(confirmed->statusCode, 200);

  // The same signal as before now succeeds, because the registry has the address as confirmed.
  // Returning to the app is what sets off the check; nothing else on the screen does it here.
  context_->sceneDidBecomeActive.send({});
  waitFor([&] { return !host_->eventsNamed("email_confirmation_finished").empty(); });
  EXPECT_EQ(model_->zorbState.value(), ZorbState::authed());
  EXPECT_EQ(newConversations_, 1);
  // A further return to the app while the step is still closing must not finish it again, or a
  // second event would be recorded. The 0.6 s then let the step clear itself.
  context_->sceneDidBecomeActive.send({});
  app_->advance(0.6);
  EXPECT_EQ(host_->eventsNamed("email_confirmation_finished").size(), 1u) << "finished once";
  EXPECT_FALSE(model_->recoverableAuthStatus.value().has_value());
  EXPECT_EQ(find("unconfirmedEmail"), nullptr);
}

TEST_F(RecoveryTest, DeletedAccountReEnabledRestoresAndReloads) {
  signInWithEmail("eve+deleted@example.com");
  ASSERT_EQ(model_->recoverableAuthStatus.value(), RecoverableAuthStatus::deletedUser);
  showRecovery();
  ASSERT_NE(find("deletedUser"), nullptr);
  EXPECT_EQ(host_->eventsNamed("auth_restore_deleted_user_viewed").size(), 1u);
  app_->tap(*find("action.Re-enable account"));
  // Restoring needs an answer from the backend, so the test waits for the finishing event. By then
  // the account is signed in and a new conversation has been started once.
  waitFor([&] { return !host_->eventsNamed("auth_restore_deleted_user_finished").empty(); });
  EXPECT_EQ(host_->eventsNamed("auth_restore_deleted_user_tapped").size(), 1u);
  EXPECT_EQ(model_->zorbState.value(), ZorbState::authed());
  EXPECT_EQ(newConversations_, 1);
  app_->advance(0.6);
  EXPECT_FALSE(model_->recoverableAuthStatus.value().has_value());
  EXPECT_EQ(find("deletedUser"), nullptr);
}

TEST_F(RecoveryTest, LogoutClearsTheRecoveryFirstThenSignsOut) {
  signInWithEmail("fay+deleted@example.com");
  showRecovery();
  app_->tap(*find("action.Logout"));
  // No time passes between the tap and this check, so the recovery must be cleared before the
  // sign-out has had to wait for anything. The return to the login state may come later and is
  // waited for.
  app_->advance(0);
  EXPECT_FALSE(model_->recoverableAuthStatus.value().has_value());
  waitFor([&] { return model_->zorbState.value() == ZorbState::login(); });
  EXPECT_EQ(model_->zorbState.value(), ZorbState::login());
}

// Every recovery step and second-factor state as pictures under the build
// folder (renders/recovery), phone and tablet, light and dark, with the
// bottom bar pinned to the bottom edge.
TEST_F(RecoveryTest, PicturesOfEveryStep) {
  auto made = ui::FreeTypeTextMeasurer::create();
  ASSERT_TRUE(made.ok());
  // Owns the fonts for the whole test. The render options and each app get only a plain pointer,
  // so this has to outlive them all.
  std::unique_ptr<ui::FreeTypeTextMeasurer> fonts = std::move(made.value());
  ui::RenderOptions options;
  options.fonts = fonts.get();
  const std::filesystem::path dir = std::filesystem::path(ZORB_RENDER_DIR) / "recovery";
  std::filesystem::create_directories(dir);
  // The insets are given as top, left, bottom, right, so the phone has 47 at the top and 34 at the
  // bottom. The checks below work out the expected positions from these numbers.
  static const struct {
    const char* name;
    ui::Size screen;
    ui::EdgeInsets safeArea;
    bool pad;
  } devices[] = {{"phone", {390, 844}, {47, 0, 34, 0}, false}, {"tablet", {1024, 1366}, {24, 0, 20, 0}, true}};
  const char* conventions[] = {"+mfa", "+unconfirmed", "+deleted"};
  // Counts up over the loops so that each combination gets an account of its own, from user1 to
  // user12. A reused address could carry over state from an earlier round.
  int n = 0;
  for (const char* convention : conventions) {
    for (const auto& device : devices) {
      for (bool dark : {false, true}) {
        signInWithEmail("user" + std::to_string(++n) + convention + "@example.com");
        ui::TraitCollection traits = device.pad ? ui::TraitCollection::pad() : ui::TraitCollection::phone();
        traits.userInterfaceStyle = dark ? ui::UserInterfaceStyle::dark : ui::UserInterfaceStyle::light;
        showRecovery({.screen = device.screen, .safeArea = device.safeArea, .traits = traits, .measurer = fonts.get()});
        // The file name is built from device, style and state, for example
        // phone_dark_mfa_code.png, so no picture overwrites another in the same run.
        const std::string stem = std::string(device.name) + (dark ? "_dark_" : "_light_");
        auto write = [&](const std::string& state) {
          auto written = ui::ViewRenderer::writePng(app_->window(), dir / (stem + state + ".png"), options);
          ASSERT_TRUE(written.ok()) << written.error().describe();
        };
        // The bottom row's button sits above the bottom safe area, 20 in.
        auto bar = [&](const std::string& button) {
          ui::View* v = find(button);
          ASSERT_NE(v, nullptr) << button;
          // For the phone this is 844 - 34 - 20 = 790, for the tablet 1366 - 20 - 20 = 1326, with
          // one point allowed for rounding.
          EXPECT_NEAR(app_->frameInWindow(*v).maxY(), device.screen.height - device.safeArea.bottom - 20, 1);
        };
        if (model_->recoverableAuthStatus.value() == RecoverableAuthStatus::needMFA) {
          waitFor([&] { return !app_->findAll(ui::byId("mfa.icon.key")).empty(); });
          write("mfa_devices");
          bar("action.Try another way");
          {
            // The short page centres between the top safe area and the
            // bottom row: as much room under the last device as over the
            // logo, which with its spacing stands above the title.
            ui::View* title = find("recovery.title");
            ui::View* bottom = find("recovery.bottomBar");
            auto keys = app_->findAll(ui::byId("mfa.icon.key"));
            ASSERT_TRUE(title && bottom && !keys.empty());
            // Measured from the title, since that is what the test can find. The logo above it is
            // therefore counted as free space, which is why this side must be the larger one and
            // why up to 140 points of difference are accepted.
            const double above = app_->frameInWindow(*title).minY() - device.safeArea.top;
            const double below = app_->frameInWindow(*bottom).minY() - app_->frameInWindow(*keys.back()).maxY();
            EXPECT_GT(above, below) << stem;
            EXPECT_LT(above - below, 140) << stem << ": the page keeps to the top, " << above << " over it, " << below
                                          << " under it";
          }
          app_->tap(*app_->findAll(ui::byId("mfa.icon.app.badge"))[0]);
          app_->advance(0.3);
          // Four of six characters, so that the picture shows a code only partly filled in.
          typeCode("2468");
          write("mfa_code");
          bar("action.Back");
          app_->tap(*find("action.Back"));
          app_->advance(0.3);
          // The list returns on the loop's time after "Back", so the key is waited for and looked
          // up again before it is tapped.
          waitFor([&] { return !app_->findAll(ui::byId("mfa.icon.key")).empty(); });
          auto keys = app_->findAll(ui::byId("mfa.icon.key"));
          ASSERT_FALSE(keys.empty());
          app_->tap(*keys[0]);
          app_->advance(0.3);
          write("mfa_security_key");
        } else if (model_->recoverableAuthStatus.value() == RecoverableAuthStatus::unconfirmedEmail) {
          write("unconfirmed_email");
          bar("action.Logout");
        } else {
          write("deleted_account");
          bar("action.Logout");
        }
        // The window goes first, then the model, then the context's own reference to it, so that
        // the next round starts without the recovery status of this one.
        app_.reset();
        model_.reset();
        context_->model.reset();
      }
    }
  }
}

TEST(DeletedUserDescription, EmptyAddressAndDate) {
  // The address is put in as it is, with no special wording when it is empty, so the two spaces
  // around it remain. The date is likewise used as given.
  EXPECT_EQ(deletedUserDescription("", "Mar 3, 2025"),
            "Your account with email  was deleted on Mar 3, 2025. Please re-enable your account to continue using Zorb.");
  EXPECT_EQ(unconfirmedEmailDescription(""), "Please verify your  email to continue using Zorb.");
}

TEST(OneTimeCode, LengthRuleAndCharacters) {
  // The limit counts characters and not bytes: seven accented letters take 14 bytes and are cut to
  // six, or 12 bytes. Spaces and punctuation are kept and count as well, so "a b!c?d" becomes "a
  // b!c?".
  static const struct {
    const char* typed;
    const char* kept;
    std::size_t count;
  } cases[] = {
      {"", "", 0},       {"12345", "12345", 5},      {"123456", "123456", 6},
      {"1234567", "123456", 6}, {"a b!c?d", "a b!c?", 6}, {"ééééééé", "éééééé", 6},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(limitOneTimeCode(c.typed), c.kept) << c.typed;
    EXPECT_EQ(characterCount(limitOneTimeCode(c.typed)), c.count) << c.typed;
  }
  EXPECT_STREQ(mfaDeviceSymbol(0), "app.badge");
  EXPECT_STREQ(mfaDeviceSymbol(1), "key");
  // A number without a symbol of its own, here 7, still gets a symbol, so a device of an
  // unfamiliar kind can be listed.
  EXPECT_STREQ(mfaDeviceSymbol(7), "circle");
}

}  // namespace
}  // namespace zorb::session::screens
