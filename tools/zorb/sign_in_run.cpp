#include "tools/zorb/sign_in_run.h"

#include <chrono>
#include <cstdio>
#include <future>

#include "app/root/driver.h"
#include "platform/authservices/fake_web_authentication_session.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/http/url_session.h"
#include "platform/ui/testing/window_driver.h"
#include "platform/ui/views/window.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/dev_backend.h"
#include "tools/devbackend/dev_web_server.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;
int failSignIn(const std::string& what) { return failJob("sign-in", what); }

// The browser: one page of the accounts site, its redirect not followed.
Result<http::HttpResponse> browse(const std::string& url) {
  std::promise<Result<http::HttpResponse>> answer;
  auto transfer = http::UrlSession::shared().start({.url = url, .followRedirects = false},
                                                   [&](Result<http::HttpResponse> r) { answer.set_value(std::move(r)); });
  return answer.get_future().get();
}

// A query value: everything but the unreserved characters percent-encoded.
std::string percentEncoded(const std::string& text) {
  return foundation::percentEncode(text, foundation::UrlCharacterSet::unreserved());
}

struct SignInSteps {
  AppRun& run;
  SignInJobOptions options;
  SignInPictures pictures;

  root::ShownSession session() const { return root::shownSession(*run.app); }
  // Lets `settle` seconds of the screen's time pass, then draws it.
  Result<void> picture(const std::string& name, double settle = 0.6) const {
    run.settle(settle);
    return pictures ? pictures("sign-in-" + name) : Result<void>();
  }
  ui::View* shown(const std::string& id) const { return run.hands->findVisible(ui::byId(id)); }
  bool authed() const { return session().state == "authed"; }
  // Whether a label on screen names an e-mail address: the recovery steps
  // show the account's once its profile has arrived.
  bool namesAnAddress() const {
    for (ui::View* label : run.hands->findAll(ui::byType("Label"))) {
      if (run.hands->isVisible(*label) && ui::shownText(*label).find('@') != std::string::npos) return true;
    }
    return false;
  }
};

// The second factor: a device picked, the password typed as a person
// reading it off their phone would, once the verification has started.
runtime::Task<int> passSecondFactor(SignInSteps& f, std::string cookie) {
  AppRun& run = f.run;
  if (!co_await run.waitUntil([&] { return f.shown("mfa.icon.app.badge") != nullptr; }, 30s)) {
    co_return failSignIn("the second-factor devices did not arrive");
  }
  if (auto drawn = f.picture("mfa-devices"); !drawn) co_return failSignIn(drawn.error().describe());
  auto device = [](const ui::View& v) { return v.accessibilityIdentifier().starts_with("mfa.device."); };
  if (!co_await tapWhenShown(run, device, 5s)) co_return failSignIn("no device to pick");
  devbackend::AccountRegistry& accounts = run.localBackend->accounts();
  auto started = [&] {
    const auto state = accounts.session(cookie);
    return state && state->verificationStarted;
  };
  if (!co_await run.waitUntil(started, 30s)) co_return failSignIn("the second-factor verification did not start");
  if (!co_await typeIntoWhenShown(run, ui::byId("mfa.code"), devbackend::kDevOneTimePassword, 5s)) {
    co_return failSignIn("no code field that takes the code");
  }
  if (auto drawn = f.picture("mfa-code"); !drawn) co_return failSignIn(drawn.error().describe());
  if (!co_await tapWhenShown(run, ui::byId("action.Verify"), 5s)) co_return failSignIn("no Verify button");
  // The success line shows for half a second of real time.
  if (!co_await run.waitUntil([&] { return f.shown("mfa.success") != nullptr; }, 30s)) {
    co_return failSignIn("the one-time password was not accepted");
  }
  if (auto drawn = f.picture("mfa-success"); !drawn) co_return failSignIn(drawn.error().describe());
  co_return 0;
}

// Verify opens the accounts site; the person follows the confirmation link
// it sent in the browser, then comes back to the app.
runtime::Task<int> confirmAddress(SignInSteps& f, std::string cookie) {
  AppRun& run = f.run;
  if (!co_await run.waitUntil([&] { return f.namesAnAddress(); }, 30s)) {
    co_return failSignIn("the address-confirmation step does not name the account's address");
  }
  if (auto drawn = f.picture("unconfirmed-email"); !drawn) co_return failSignIn(drawn.error().describe());
  const auto& opened = run.app->window().system().openedURLs;
  const std::size_t before = opened.size();
  if (!co_await tapWhenShown(run, ui::byId("action.Verify"), 5s)) co_return failSignIn("no Verify button");
  if (!co_await run.waitUntil([&] { return opened.size() > before; }, 5s)) co_return failSignIn("Verify opened nothing");
  auto page = browse(opened.back() + "/confirm?sessionCookie=" + percentEncoded(cookie));
  if (!page || page->statusCode != 200) co_return failSignIn("the accounts site did not confirm the address");
  root::leaveAndComeBack(*run.app);
  if (!co_await run.waitUntil([&] { return f.authed(); }, 30s)) co_return failSignIn("the confirmed address was not accepted");
  co_return 0;
}

runtime::Task<int> reenableAccount(SignInSteps& f) {
  if (!co_await f.run.waitUntil([&] { return f.namesAnAddress(); }, 30s)) {
    co_return failSignIn("the deleted-account step does not name the account's address");
  }
  if (auto drawn = f.picture("deleted-account"); !drawn) co_return failSignIn(drawn.error().describe());
  if (!co_await tapWhenShown(f.run, ui::byId("action.Re-enable account"), 5s)) co_return failSignIn("no Re-enable button");
  if (!co_await f.run.waitUntil([&] { return f.authed(); }, 30s)) co_return failSignIn("the account was not re-enabled");
  co_return 0;
}

// "Other options", "Continue with Email", then the accounts site in the web
// sheet, and the recovery the address asks for.
runtime::Task<int> signInWithEmail(SignInSteps& f, std::string address) {
  AppRun& run = f.run;
  if (!co_await tapWhenShown(run, ui::byId("login.otherOptions"), 5s)) co_return failSignIn("no Other options");
  if (auto drawn = f.picture("other-options"); !drawn) co_return failSignIn(drawn.error().describe());
  authservices::FakeWebAuthenticationSessionFactory& sheets = run.app->webAuthentication();
  const std::size_t before = sheets.sessions().size();
  if (!co_await tapWhenShown(run, ui::byId("login.email"), 5s)) co_return failSignIn("no Continue with Email");
  auto opened = [&] { return sheets.sessions().size() > before && sheets.latest()->started(); };
  if (!co_await run.waitUntil(opened, 30s)) co_return failSignIn("the web sheet did not open");
  if (auto drawn = f.picture("busy-provider"); !drawn) co_return failSignIn(drawn.error().describe());
  // The sheet's page asks for the address; its form sends it on.
  const std::string site = run.localWeb->baseURL();
  auto form = browse(sheets.latest()->url());
  if (!form || form->statusCode != 200) co_return failSignIn("the sheet's page did not load: " + sheets.latest()->url());
  auto page = browse(site + "/sign-in/email?address=" + percentEncoded(address));
  if (!page) co_return failSignIn(page.error().describe());
  std::string location;
  for (const auto& [name, value] : page->headers) {
    if (name == "location") location = value;
  }
  const auto at = location.find("sessionCookie=");
  if (page->statusCode != 302 || at == std::string::npos) co_return failSignIn("the accounts site refused: " + page->body);
  const std::string cookie = location.substr(at + 14);
  sheets.latest()->redirect(location);
  auto finished = [&] { return f.session().recovery.has_value() || f.authed(); };
  if (!co_await run.waitUntil(finished, 30s)) co_return failSignIn("the sign-in did not finish");
  if (const std::optional<std::string> status = f.session().recovery) {
    if (!co_await run.waitUntil([&] { return f.shown("recovery") != nullptr; }, 10s)) {
      co_return failSignIn("the recovery screen did not come");
    }
    // A disconnected account recovers by itself.
    int recovered = 0;
    if (*status == "needMFA") {
      recovered = co_await passSecondFactor(f, cookie);
    } else if (*status == "unconfirmedEmail") {
      recovered = co_await confirmAddress(f, cookie);
    } else if (*status == "deletedUser") {
      recovered = co_await reenableAccount(f);
    }
    if (recovered) co_return recovered;
    if (!co_await run.waitUntil([&] { return !f.session().recovery; }, 10s)) {
      co_return failSignIn("the recovery did not finish");
    }
  }
  auto onMain = [&] {
    answerAppPrompts(run);
    return run.hands->findVisible(ui::byId("textField")) != nullptr;
  };
  if (!co_await run.waitUntil(onMain, 30s)) co_return failSignIn("the main screen did not come");
  if (auto drawn = f.picture("signed-in"); !drawn) co_return failSignIn(drawn.error().describe());
  std::printf("sign-in: signed in with email\n");
  co_return 0;
}

runtime::Task<int> signIn(SignInSteps& f) {
  AppRun& run = f.run;
  // A new user is first asked about notifications, over the sign-in
  // screen: "Don't Allow", as a person in a hurry answers.
  auto first = [&] {
    answerAppPrompts(run);
    const std::optional<std::string> state = f.session().state;
    if (!state) return false;
    if (*state != "login") return true;
    return f.shown("onboarding.foreground") && !run.hands->find(ui::byId("pushPermission"));
  };
  if (!co_await run.waitUntil(first, 60s)) co_return failSignIn("the first screen did not come");
  if (co_await root::storedSignInChecked(*run.app)) {
    // The app asks to log in again when the server rejects it.
    if (co_await rejectedSession(run)) co_return 1;
    const root::ShownSession stored = f.session();
    if (!stored.signedIn) co_return failSignIn("the stored session was not accepted");
    if (stored.recovery) co_return failSignIn("the stored session's account is to be recovered first (" + *stored.recovery + ")");
    std::printf("sign-in: signed in with %s (stored)\n", (stored.signInMethod.empty() ? "unknown" : stored.signInMethod.c_str()));
    co_return 0;
  }
  // The logo fades in; the tagline (or the traffic banner in its place)
  // follows a second later.
  if (auto drawn = f.picture("start", 1); !drawn) co_return failSignIn(drawn.error().describe());
  auto text = [&] {
    return f.options.trafficBanner ? f.shown("onboarding.promptArea") != nullptr
                                   : run.hands->findVisible(ui::byText("Fathom the Cosmos")) != nullptr;
  };
  if (!co_await run.waitUntil(text, 10s)) co_return failSignIn("the tagline did not show");
  if (auto drawn = f.picture(f.options.trafficBanner ? "banner" : "tagline", 1.5); !drawn) {
    co_return failSignIn(drawn.error().describe());
  }
  if (f.options.skip) {
    if (!co_await tapWhenShown(run, ui::byId("onboarding.skip"), 5s)) co_return failSignIn("no Skip button");
    auto made = [&] { return !f.session().anonymousAccount.empty(); };
    if (!co_await run.waitUntil(made, 30s)) co_return failSignIn("no anonymous account");
    std::printf("sign-in: anonymous account %s\n", f.session().anonymousAccount.c_str());
    co_return 0;
  }
  if (f.options.email) co_return co_await signInWithEmail(f, *f.options.email);
  std::printf("sign-in: shown; choose --skip or --sign-in-email\n");
  co_return 0;
}

}  // namespace

runtime::Task<int> signInOnOnboarding(AppRun& run, SignInJobOptions options, SignInPictures pictures) {
  SignInSteps flow{run, std::move(options), std::move(pictures)};
  const int status = co_await signIn(flow);
  std::printf("state: %s\n", root::shownSession(*run.app).state.value_or("none").c_str());
  std::fflush(stdout);
  co_return status;
}

}  // namespace zorb::tools
