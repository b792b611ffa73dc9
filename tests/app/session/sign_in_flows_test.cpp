#include <gtest/gtest.h>

#include "app/session/authentication_error.h"
#include "app/session/model_fixture.h"
#include "app/session/recording_host_event.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/url_components.h"

namespace zorb::session {
namespace {

using authservices::AppleIdCredential;
using testing::ModelFixture;

// The value of the URL's first query item named `name`; empty when none.
std::string queryValue(const std::string& url, const std::string& name) {
  auto components = foundation::UrlComponents::parse(url);
  if (!components) return {};
  const auto items = components->queryItems();
  if (!items) return {};
  for (const auto& item : *items) {
    if (item.name == name) return item.value.value_or("");
  }
  return {};
}

TEST(OrdaAuthenticationManagerTest, SessionCookieOfCallbackURLs) {
  using Code = AuthenticationErrorCode;
  static const struct {
    const char* url;
    std::optional<std::string> cookie;
    std::optional<Code> error;
  } cases[] = {
      {"com.zorbapp://done?sessionCookie=abc", "abc", {}},
      {"com.zorbapp://done?other=1&sessionCookie=abc&sessionCookie=def", "abc", {}},
      {"com.zorbapp://done?sessionCookie=a%2Bb+c", "a+b+c", {}},
      {"com.zorbapp://done?sessionCookie=", "", {}},
      {"com.zorbapp://done?SessionCookie=abc", {}, Code::authlessResponseStateNotFound},
      {"com.zorbapp://done?sessionCookie", {}, Code::authlessResponseStateNotFound},
      {"com.zorbapp://done", {}, Code::invalidCallbackURL},
      {"com.zorbapp://do ne?sessionCookie=abc", {}, Code::invalidCallbackURL},
  };
  for (const auto& c : cases) {
    Result<std::string> cookie = OrdaAuthenticationManager::sessionCookie(c.url);
    if (c.cookie) {
      ASSERT_TRUE(cookie) << c.url;
      EXPECT_EQ(*cookie, *c.cookie) << c.url;
    } else {
      ASSERT_FALSE(cookie) << c.url;
      EXPECT_EQ(authenticationErrorCode(cookie.error()), c.error) << c.url;
      EXPECT_EQ(cookie.error().message(), c.url);
    }
  }
}

class SignInFlowsTest : public ModelFixture {
 protected:
  void SetUp() override {
    ModelFixture::SetUp();
    makeModel();
  }

  std::vector<std::string> eventNames() const {
    std::vector<std::string> out;
    for (const auto& e : host_->events) out.push_back(e.name);
    return out;
  }

  // Starts an accounts-site sign-in and waits for its sheet.
  std::optional<SessionOutcome<Done>>* startAuthenticate(AuthProvider provider) {
    pending_.reset();
    handle_ = runtime::spawn(loop_, [](ZorbModel* m, AuthProvider p, std::optional<SessionOutcome<Done>>* out)
                                        -> runtime::Task<void> { out->emplace(co_await m->signIn().authenticate(p)); }(
                                            model_.get(), provider, &pending_));
    const std::size_t sessions = web_->sessions().size();
    runUntil([&] { return web_->sessions().size() > sessions || pending_.has_value(); });
    return &pending_;
  }

  // Starts a sign-in whose outcome lands in `pending_`.
  template <class Start>
  void spawnSignIn(Start start) {
    pending_.reset();
    handle_ = runtime::spawn(loop_, [](runtime::Task<SessionOutcome<Done>> task,
                                       std::optional<SessionOutcome<Done>>* out) -> runtime::Task<void> {
      out->emplace(co_await std::move(task));
    }(start(model_.get()), &pending_));
  }

  std::optional<SessionOutcome<Done>> pending_;
  runtime::TaskHandle<void> handle_;
};

TEST_F(SignInFlowsTest, AccountsSitePagesForEachProvider) {
  static const struct {
    AuthProvider provider;
    bool directEmail;
    std::optional<std::string> url;
    std::optional<std::string> name;
    bool logsUnhandled;
  } cases[] = {
      {AuthProvider::email(), false, "https://accounts.example/sign-in?redirect=zorb-app", "email", false},
      {AuthProvider::email(), true, "https://accounts.example/sign-in?redirect=zorb-app&email=true", "email", false},
      {AuthProvider::provider(OAuth2Provider::vane), false,
       "https://accounts.example/sign-in?redirect=zorb-app&provider=vane", "webVane", false},
      {AuthProvider::provider(OAuth2Provider::googleIos), false, {}, {}, false},
      {AuthProvider::provider(OAuth2Provider::vaneIos), false, {}, {}, false},
      {AuthProvider::provider(OAuth2Provider::slack), false, {}, {}, true},
      {AuthProvider::provider(OAuth2Provider{99}), false, {}, {}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.provider.description());
    host_->gates["ios_direct_email_login_enabled"] = c.directEmail;
    host_->log_.lines.clear();
    auto [url, name] = model_->signIn().authURL(c.provider);
    EXPECT_EQ(url, c.url);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(host_->log_.has("Unhandled provider: ", telemetry::LogLevel::error), c.logsUnhandled);
  }
}

TEST_F(SignInFlowsTest, WebSignInEndToEnd) {
  auto* outcome = startAuthenticate(AuthProvider::email());
  auto session = web_->latest();
  ASSERT_TRUE(session);
  EXPECT_EQ(session->url(), "https://accounts.example/sign-in?redirect=zorb-app");
  EXPECT_EQ(session->callbackURLScheme(), "com.zorbapp");
  EXPECT_TRUE(session->prefersEphemeralWebBrowserSession());
  EXPECT_TRUE(session->started());
  EXPECT_EQ(model_->currentLoadingAuthProvider.value(), AuthProvider::email());

  session->redirect("com.zorbapp://done?sessionCookie=c00kie");
  runUntil([&] { return outcome->has_value(); });
  EXPECT_FALSE(failureOf(**outcome));
  EXPECT_FALSE(model_->currentLoadingAuthProvider.value());
  EXPECT_EQ(model_->zorbState.value(), ZorbState::authed());
  ASSERT_TRUE(model_->credentials.value());
  EXPECT_EQ(model_->credentials.value()->authedCredentials()->sessionCookie, "c00kie");
  EXPECT_EQ(model_->backend()->headers()["cookie"], std::vector<std::string>{"sso=c00kie; sso-rw=c00kie"});
  auto stored = foundation::JsonDecoder().decode<AuthedCredentials>(*keychain_->getData(kAuthedCredentialsKey));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->sessionCookie, "c00kie");
  EXPECT_EQ(stored->signInMethod, "email");
  EXPECT_FALSE(stored->sessionID);
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"auth_sheet_shown", "auth_sheet_createdsession", "auth_success"}));
  EXPECT_EQ(host_->events[0].properties["provider"], "email");
  EXPECT_EQ(host_->calls, std::vector<std::string>{"syncStoredPushToken"});

  // Signed in, the app program starts again: the credentials are read back.
  auto restarted = makeModel();
  restarted->loadStoredSession();
  ASSERT_TRUE(restarted->credentials.value());
  EXPECT_EQ(restarted->credentials.value()->authedCredentials()->sessionCookie, "c00kie");
  EXPECT_EQ(restarted->zorbState.value(), ZorbState::authed());
}

TEST_F(SignInFlowsTest, GoogleAndAppleSignInEndToEnd) {
  showRoot();
  spawnSignIn([](ZorbModel* m) { return m->signIn().signInWithGoogle(); });
  runUntil([&] { return !google_->attempts().empty(); });
  google_->finish(0, {.userID = "g1", .idToken = "alice@example.com", .description = "alice"});
  runUntil([&] { return pending_.has_value(); });
  ASSERT_FALSE(failureOf(*pending_)) << describe(*failureOf(*pending_));
  EXPECT_EQ(model_->zorbState.value(), ZorbState::authed());
  EXPECT_FALSE(model_->currentLoadingAuthProvider.value());
  const AuthedCredentials signedIn = *model_->credentials.value()->authedCredentials();
  EXPECT_EQ(signedIn.signInMethod, "google");
  EXPECT_TRUE(signedIn.sessionID);
  EXPECT_EQ(complete(model_->fetchAuthStatus(2)).kind, AuthStatus::Kind::accepted);
  EXPECT_EQ(eventNames(), (std::vector<std::string>{"auth_sheet_shown", "auth_sheet_success",
                                                    "auth_sheet_createdsession", "auth_success"}));

  // Sign in with Apple through the handler the model installs.
  model_->signIn().showAppleSignIn();
  apple_->complete(0, AppleIdCredential{.user = "001.bob", .identityToken = "jwt",
                                        .fullName = authservices::PersonNameComponents{"Bob", "B"}});
  runUntil([&] { return model_->credentials.value()->authedCredentials()->signInMethod == "apple"; });
  EXPECT_EQ(complete(model_->fetchAuthStatus(2)).kind, AuthStatus::Kind::accepted);
  EXPECT_TRUE(alerts().empty());
}

TEST_F(SignInFlowsTest, ASignInThatNeedsASecondFactorStaysOnTheRecoveryScreen) {
  showRoot();
  spawnSignIn([](ZorbModel* m) { return m->signIn().signInWithGoogle(); });
  runUntil([&] { return !google_->attempts().empty(); });
  google_->finish(0, {.userID = "g2", .idToken = "carol+mfa@example.com", .description = "carol"});
  runUntil([&] { return pending_.has_value(); });
  EXPECT_FALSE(failureOf(*pending_));
  EXPECT_TRUE(model_->credentials.value());
  EXPECT_TRUE(keychain_->getData(kAuthedCredentialsKey));
  EXPECT_EQ(model_->recoverableAuthStatus.value(), RecoverableAuthStatus::needMFA);
  EXPECT_FALSE(model_->zorbState.value());
  EXPECT_TRUE(host_->log_.has("showFixAuthStatusViewIfNecessary: needMFA"));
}

TEST_F(SignInFlowsTest, NativeSocialNetworkSignInEndToEnd) {
  showRoot();
  complete(model_->signIn().prepareNativeVaneAuthOption());
  const AuthOptionSet options = model_->authOptions.value();
  ASSERT_EQ(options.size(), 1u);
  const AuthRequest* request = options.begin()->request();
  ASSERT_TRUE(request);

  model_->signIn().startNativeVaneSignIn(request->authURL, request->oauth2Cookie);
  ASSERT_EQ(openedURLs().size(), 1u);
  EXPECT_TRUE(openedURLs()[0].starts_with("https://vane.com/i/oauth2_start_flow?response_type=code&client_id="));
  EXPECT_TRUE(host_->log_.has("Unknown query parameter: provider"));
  const std::string state = queryValue(openedURLs()[0], "state");

  // The social network calls the app back with a code and the state.
  auto finished = complete(model_->signIn().finishNativeVaneSignIn("dave", state, std::nullopt));
  ASSERT_FALSE(failureOf(finished)) << describe(*failureOf(finished));
  EXPECT_EQ(model_->zorbState.value(), ZorbState::authed());
  EXPECT_EQ(model_->credentials.value()->authedCredentials()->signInMethod, "nativeVane");
  EXPECT_FALSE(model_->currentLoadingAuthProvider.value());
  EXPECT_EQ(host_->calls, (std::vector<std::string>{"syncStoredPushToken", "setVaneLoginHasWritePermissions"}));

  // The same callback again finds no cookie.
  auto again = complete(model_->signIn().finishNativeVaneSignIn("dave", state, std::nullopt));
  ASSERT_TRUE(failureOf(again));
  EXPECT_EQ(readableDescription(*failureOf(again)), "Missing auth cookie");
  EXPECT_FALSE(model_->currentLoadingAuthProvider.value());
}

TEST_F(SignInFlowsTest, AnAddressOfAnotherAccountOffersTheTokenThatCreatesOneAnyway) {
  showRoot();
  spawnSignIn([](ZorbModel* m) { return m->signIn().signInWithGoogle(); });
  runUntil([&] { return !google_->attempts().empty(); });
  google_->finish(0, {.userID = "g3", .idToken = "erin@example.com", .description = "erin"});
  runUntil([&] { return pending_.has_value(); });

  AuthOption option = complete(model_->signIn().fetchAuthOption(OAuth2Provider::vaneIos));
  model_->signIn().startNativeVaneSignIn(option.request()->authURL, option.request()->oauth2Cookie);
  const std::string state = queryValue(openedURLs().back(), "state");
  auto conflict = complete(model_->signIn().finishNativeVaneSignIn("erin@example.com", state, std::nullopt));
  ASSERT_TRUE(failureOf(conflict));
  const backend::AccountWithSameEmailExists* exists = accountWithSameEmailExists(*failureOf(conflict));
  ASSERT_TRUE(exists);
  EXPECT_EQ(exists->signInMethod, SignInMethod::google);
  EXPECT_EQ(describe(*failureOf(conflict)).find(exists->oauthDataToken), std::string::npos);

  // "Create new account": the cookie goes back and the token signs in.
  model_->signIn().setNativeVaneoauth2Cookie(option.request()->oauth2Cookie);
  auto created = complete(model_->signIn().finishNativeVaneSignIn("erin@example.com", state, exists->oauthDataToken));
  ASSERT_FALSE(failureOf(created)) << describe(*failureOf(created));
  EXPECT_EQ(model_->credentials.value()->authedCredentials()->signInMethod, "nativeVane");
}

TEST_F(SignInFlowsTest, WebSignInFailuresClearTheLoadingProvider) {
  // No page for the provider.
  auto* outcome = startAuthenticate(AuthProvider::provider(OAuth2Provider::googleIos));
  ASSERT_TRUE(outcome->has_value());
  ASSERT_TRUE(failureOf(**outcome));
  EXPECT_EQ(std::get<Error>(*failureOf(**outcome)).domain(), kZorbModelErrorDomain);
  EXPECT_FALSE(model_->currentLoadingAuthProvider.value());

  // The user closes the sheet: the platform's error, unchanged.
  outcome = startAuthenticate(AuthProvider::email());
  web_->latest()->cancel();
  runUntil([&] { return outcome->has_value(); });
  const Error& closed = std::get<Error>(*failureOf(**outcome));
  EXPECT_EQ(closed.domain(), authservices::kWebAuthenticationSessionErrorDomain);
  EXPECT_EQ(closed.code(), authservices::kCanceledLogin);
  EXPECT_FALSE(model_->currentLoadingAuthProvider.value());

  // The session ends with neither a URL nor an error.
  outcome = startAuthenticate(AuthProvider::email());
  web_->latest()->fail(std::nullopt);
  runUntil([&] { return outcome->has_value(); });
  EXPECT_EQ(authenticationErrorCode(std::get<Error>(*failureOf(**outcome))), AuthenticationErrorCode::noCallbackURL);

  // The sheet cannot be shown: the sign-in fails at once instead of waiting.
  web_->sessionsStart = false;
  outcome = startAuthenticate(AuthProvider::email());
  runUntil([&] { return outcome->has_value(); });
  EXPECT_TRUE(failureOf(**outcome));
  EXPECT_FALSE(model_->credentials.value());
  EXPECT_FALSE(keychain_->getData(kAuthedCredentialsKey));
}

TEST_F(SignInFlowsTest, NativeStartPageKeepsItsParameterOrderAndEncodesValues) {
  const std::string seven =
      "scope=users.read%20offline&state=s%26t&redirect_uri=com.zorbapp://oauth&code_challenge_method=S256"
      "&client_id=cid&code_challenge=ab%2Bc/d=&response_type=code";
  std::optional<std::string> page = model_->signIn().nativeVaneAuthURL("https://backend.example/authorize?" + seven);
  ASSERT_TRUE(page);
  EXPECT_EQ(*page,
            "https://vane.com/i/oauth2_start_flow?response_type=code&client_id=cid&state=s%26t"
            "&scope=users.read%20offline&code_challenge=ab%2Bc%2Fd%3D&code_challenge_method=S256"
            "&redirect_uri=com.zorbapp%3A%2F%2Foauth&dummy_param=DUMMY");
  // Read back, every value is the one the backend sent.
  EXPECT_EQ(queryValue(*page, "state"), "s&t");
  EXPECT_EQ(queryValue(*page, "code_challenge"), "ab+c/d=");
  EXPECT_EQ(queryValue(*page, "redirect_uri"), "com.zorbapp://oauth");

  // An unknown parameter is logged and skipped; a missing one gives nothing.
  EXPECT_TRUE(model_->signIn().nativeVaneAuthURL("https://b.example/a?prompt=none&" + seven));
  EXPECT_TRUE(host_->log_.has("Unknown query parameter: prompt", telemetry::LogLevel::warning));
  EXPECT_FALSE(model_->signIn().nativeVaneAuthURL("https://b.example/a?response_type=code&client_id=c&state=s&scope=x"
                                         "&code_challenge=y&redirect_uri=z"));
  EXPECT_FALSE(model_->signIn().nativeVaneAuthURL("https://b.example/a"));
}

TEST_F(SignInFlowsTest, StartingTheNativeSignInOpensTheStartPageAndKeepsTheCookie) {
  showRoot();
  // The challenge's "+" survives: it is escaped before the URL is read.
  model_->signIn().startNativeVaneSignIn(
      "https://b.example/a?response_type=code&client_id=c&state=s&scope=x&code_challenge=a+b"
      "&code_challenge_method=S256&redirect_uri=z",
      "oauth-cookie");
  ASSERT_EQ(openedURLs().size(), 1u);
  EXPECT_NE(openedURLs()[0].find("&code_challenge=a%2Bb&"), std::string::npos) << openedURLs()[0];
  EXPECT_EQ(model_->signIn().nativeVaneoauth2Cookie(), "oauth-cookie");

  // Without all seven parameters the backend's URL itself is opened.
  model_->signIn().startNativeVaneSignIn("https://b.example/a?client_id=c+d", "second");
  ASSERT_EQ(openedURLs().size(), 2u);
  EXPECT_EQ(openedURLs()[1], "https://b.example/a?client_id=c%2Bd");

  // An unusable URL: logged, shown, and the pending cookie stays.
  model_->signIn().startNativeVaneSignIn("not a url", "third");
  EXPECT_TRUE(host_->log_.has("Auth url was invalid: not a url", telemetry::LogLevel::error));
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].title, "Error");
  EXPECT_EQ(alerts()[0].message, "Please try a different login method (auth url was invalid)");
  EXPECT_EQ(model_->signIn().nativeVaneoauth2Cookie(), "second");
}

TEST_F(SignInFlowsTest, GoogleSignInCancelledByTheUserEndsQuietly) {
  // No root view controller: nothing happens at all.
  EXPECT_FALSE(failureOf(complete(model_->signIn().signInWithGoogle())));
  EXPECT_TRUE(google_->attempts().empty());

  showRoot();
  std::optional<SessionOutcome<Done>> outcome;
  auto handle = runtime::spawn(loop_, [](ZorbModel* m, std::optional<SessionOutcome<Done>>* out)
                                          -> runtime::Task<void> { out->emplace(co_await m->signIn().signInWithGoogle()); }(
                                              model_.get(), &outcome));
  runUntil([&] { return !google_->attempts().empty(); });
  EXPECT_EQ(google_->attempts()[0].presenting.lock(), root_);
  EXPECT_EQ(model_->currentLoadingAuthProvider.value(), AuthProvider::provider(OAuth2Provider::googleIos));
  google_->cancel(0);
  runUntil([&] { return outcome.has_value(); });
  EXPECT_FALSE(failureOf(*outcome));
  EXPECT_FALSE(model_->currentLoadingAuthProvider.value());
  EXPECT_TRUE(host_->eventsNamed("auth_sheet_success").empty());

  // A user without an ID token: the backend's error is passed on.
  outcome.reset();
  handle = runtime::spawn(loop_, [](ZorbModel* m, std::optional<SessionOutcome<Done>>* out) -> runtime::Task<void> {
    out->emplace(co_await m->signIn().signInWithGoogle());
  }(model_.get(), &outcome));
  runUntil([&] { return google_->attempts().size() == 2; });
  google_->finish(1, {.userID = "g1", .description = "g1"});
  runUntil([&] { return outcome.has_value(); });
  ASSERT_TRUE(failureOf(*outcome));
  EXPECT_EQ(readableDescription(*failureOf(*outcome)), "Could not get Google Identity Token.");
  EXPECT_FALSE(model_->currentLoadingAuthProvider.value());
}

TEST_F(SignInFlowsTest, AppleCredentialsReachTheHandlerAndItsFailuresAreShown) {
  showRoot();
  model_->signIn().showAppleSignIn();
  ASSERT_EQ(apple_->performed().size(), 1u);
  const auto& scopes = apple_->performed()[0].requests.at(0).requestedScopes;
  EXPECT_EQ(scopes, (std::vector<authservices::AppleIdScope>{authservices::AppleIdScope::fullName,
                                                            authservices::AppleIdScope::email}));

  // A password credential is logged by its user name only.
  apple_->complete(0, authservices::PasswordCredential{"jane", "hunter2"});
  EXPECT_TRUE(host_->log_.has("Unhandled password credential: jane", telemetry::LogLevel::error));
  for (const auto& [text, level] : host_->log_.lines) EXPECT_EQ(text.find("hunter2"), std::string::npos);

  // A credential without an identity token fails in the backend: logged and shown.
  model_->signIn().showAppleSignIn();
  apple_->complete(1, AppleIdCredential{.user = "001.abc"});
  runUntil([&] { return !alerts().empty(); });
  EXPECT_TRUE(host_->log_.has("Apple auth error: ", telemetry::LogLevel::error));
  EXPECT_EQ(alerts()[0].title, "Error");
  EXPECT_EQ(alerts()[0].message, "Could not get Apple Identity Token.");
  EXPECT_EQ(host_->eventsNamed("auth_sheet_success").size(), 1u);
}

TEST_F(SignInFlowsTest, TheExistingAccountAlertOffersTheAccountsOwnSignIn) {
  showRoot();
  int created = 0;
  model_->signIn().presentExistingAccountAlert(SignInMethod::unrecognized, [&] { ++created; });
  ASSERT_EQ(alerts().size(), 1u);
  EXPECT_EQ(alerts()[0].title, "Existing account found");
  ASSERT_EQ(alerts()[0].actions.size(), 1u);
  window_->system().chooseAlertAction(0, "Create new account");
  EXPECT_EQ(created, 1);

  model_->signIn().presentExistingAccountAlert(SignInMethod::email, [] {});
  ASSERT_EQ(alerts().size(), 2u);
  ASSERT_EQ(alerts()[1].actions.size(), 2u);
  EXPECT_EQ(alerts()[1].actions[0].title, "Continue with Email");
  window_->system().chooseAlertAction(1, "Continue with Email");
  runUntil([&] { return !web_->sessions().empty(); });
  EXPECT_EQ(web_->latest()->url(), "https://accounts.example/sign-in?redirect=zorb-app");
}

}  // namespace
}  // namespace zorb::session
