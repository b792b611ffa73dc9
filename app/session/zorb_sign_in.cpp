#include "app/session/zorb_sign_in.h"

#include <algorithm>
#include <array>

#include "api/backend/zorb_backend.h"
#include "app/session/authless_manager.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/json_document.h"
#include "platform/foundation/percent_encoding.h"
#include "platform/foundation/url_components.h"
#include "platform/runtime/completion.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/views/alert_controller.h"
#include "platform/ui/views/view_controller.h"
#include "platform/ui/views/window.h"

namespace zorb::session {

using foundation::Json;
using runtime::Task;
using telemetry::LogLevel;

namespace {

Json providerProperty(const std::string& name) { return Json{{"provider", name}}; }

template <class T>
SessionOutcome<T> failure(SessionError error) {
  return SessionOutcome<T>(std::move(error));
}

// The OAuth parameters of the native start page, in the page's order.
constexpr std::array<std::string_view, 7> kStartPageKeys = {
    "response_type", "client_id", "state", "scope", "code_challenge", "code_challenge_method", "redirect_uri"};

}  // namespace

ZorbSignIn::ZorbSignIn(ZorbModel& model) : model_(model) {
  orda_ = std::make_shared<OrdaAuthenticationManager>(model.config_.webAuthentication);
  auto host = model.config_.host;
  apple_ = std::make_shared<AppleAuthenticationManager>(
      model.config_.appleSignIn, [host](std::string_view line, LogLevel level) { host->log(line, level); });
}

Task<void> ZorbSignIn::prepareNativeVaneAuthOption() {
  model_.loop().assertCurrent();
  AuthOption option = co_await fetchAuthOption(OAuth2Provider::vaneIos);
  AuthOptionSet options = model_.authOptions.value();
  options.insert(std::move(option));  // an option already there for the provider stays
  model_.authOptions.send(std::move(options));
}

Task<AuthOption> ZorbSignIn::fetchAuthOption(OAuth2Provider provider) {
  model_.loop().assertCurrent();
  std::shared_ptr<backend::ZorbBackend> backend = model_.backend();
  auto call = backend->signIn().getAuthUrl(static_cast<backend::OAuthProvider>(static_cast<int>(provider)));
  backend::CallOutcome<backend::AuthRequest> outcome = co_await std::move(call);
  AuthOption option{AuthProvider::provider(provider), AuthRequest{}};
  if (outcome.ok()) {
    option.state = std::move(outcome).value();
  } else {
    option.state = SessionError(outcome.error());
  }
  co_return option;
}

std::pair<std::optional<std::string>, std::optional<std::string>> ZorbSignIn::authURL(const AuthProvider& provider) {
  std::string path;
  std::string name;
  if (provider.isEmail()) {
    name = "email";
    path = model_.config_.host->checkGate("ios_direct_email_login_enabled") ? "/sign-in?redirect=zorb-app&email=true"
                                                                      : "/sign-in?redirect=zorb-app";
  } else {
    const OAuth2Provider p = *provider.oauth2Provider();
    if (p != OAuth2Provider::vane) {
      // The app's own native providers have no page on the accounts site.
      const int n = static_cast<int>(p);
      if (n < static_cast<int>(OAuth2Provider::google) || n > static_cast<int>(OAuth2Provider::googleIos)) {
        model_.log("Unhandled provider: " + oauth2ProviderName(p), LogLevel::error);
      }
      return {std::nullopt, std::nullopt};
    }
    name = "webVane";
    path = "/sign-in?redirect=zorb-app&provider=vane";
  }
  std::string url = model_.config_.accountsHost + path;
  if (!foundation::UrlComponents::parse(url)) return {std::nullopt, name};
  return {std::move(url), std::move(name)};
}

Task<SessionOutcome<Done>> ZorbSignIn::authenticate(AuthProvider provider) {
  model_.loop().assertCurrent();
  model_.currentLoadingAuthProvider.send(provider);
  auto [url, name] = authURL(provider);
  if (!url) {
    model_.currentLoadingAuthProvider.send(std::nullopt);
    co_return failure<Done>(missingAuthURLError());
  }
  if (name) model_.event("auth_sheet_shown", providerProperty(*name));
  auto orda = orda_;
  Result<std::string> cookie = co_await orda->authenticate(*url);
  if (!cookie) {
    model_.currentLoadingAuthProvider.send(std::nullopt);
    co_return failure<Done>(cookie.error());
  }
  if (name) model_.event("auth_sheet_createdsession", providerProperty(*name));
  co_await completeSignIn(std::move(*cookie), std::nullopt, name);
  model_.currentLoadingAuthProvider.send(std::nullopt);
  co_return Done{};
}

std::optional<std::string> ZorbSignIn::nativeVaneAuthURL(const std::string& url) {
  auto components = foundation::UrlComponents::parse(url);
  if (!components) return std::nullopt;
  auto items = components->queryItems();
  if (!items || items->empty()) return std::nullopt;
  std::array<std::optional<std::string>, kStartPageKeys.size()> values;
  for (const auto& item : *items) {
    auto key = std::find(kStartPageKeys.begin(), kStartPageKeys.end(), item.name);
    if (key == kStartPageKeys.end()) {
      model_.log("Unknown query parameter: " + item.name, LogLevel::warning);
      continue;
    }
    values[static_cast<std::size_t>(key - kStartPageKeys.begin())] = item.value;
  }
  // Values are encoded for the query, so one holding "&", "=", "+" or "#"
  // reaches the page as the same value instead of changing the query.
  std::string page = model_.config_.vaneWebHost + "/i/oauth2_start_flow";
  for (std::size_t i = 0; i < kStartPageKeys.size(); ++i) {
    if (!values[i]) return std::nullopt;
    page += i == 0 ? "?" : "&";
    page += std::string(kStartPageKeys[i]) + "=" +
            foundation::percentEncode(*values[i], foundation::UrlCharacterSet::unreserved());
  }
  return page + "&dummy_param=DUMMY";
}

void ZorbSignIn::startNativeVaneSignIn(const std::string& authURL, const std::string& oauth2Cookie) {
  model_.loop().assertCurrent();
  model_.event("auth_sheet_shown", providerProperty("nativeVane"));
  std::string escaped;
  for (char c : authURL) {
    if (c == '+') {
      escaped += "%2B";
    } else {
      escaped += c;
    }
  }
  std::string page = nativeVaneAuthURL(escaped).value_or(escaped);
  if (!foundation::UrlComponents::parse(page)) {
    model_.log("Auth url was invalid: " + authURL, LogLevel::error);
    model_.presentErrorAlert("Please try a different login method (auth url was invalid)");
    return;
  }
  nativeVaneOauth2Cookie_ = oauth2Cookie;
  auto root = model_.config_.host->rootViewController();
  if (ui::Window* window = root ? root->window() : nullptr) window->system().openURL(page);
}

Task<SessionOutcome<Done>> ZorbSignIn::finishNativeVaneSignIn(std::string code, std::string state,
                                                             std::optional<std::string> oauthDataToken) {
  model_.loop().assertCurrent();
  model_.event("auth_sheet_success", providerProperty("nativeVane"));
  const AuthProvider vane = AuthProvider::provider(OAuth2Provider::vane);
  model_.currentLoadingAuthProvider.send(vane);
  if (!nativeVaneOauth2Cookie_) {
    model_.currentLoadingAuthProvider.send(std::nullopt);
    co_return failure<Done>(AuthError::missingOauthCookie());
  }
  std::string cookie = std::exchange(nativeVaneOauth2Cookie_, std::nullopt).value();  // a second callback finds none
  std::shared_ptr<backend::ZorbBackend> backend = model_.backend();
  auto call = backend->signIn().createSessionV2(std::move(state), std::move(code), std::move(cookie),
                                       /*promptOnDuplicateEmail=*/true, std::move(oauthDataToken));
  backend::CallOutcome<backend::SignedInSession> session = co_await std::move(call);
  if (!session.ok()) {
    model_.currentLoadingAuthProvider.send(std::nullopt);
    co_return failure<Done>(session.error());
  }
  model_.event("auth_sheet_createdsession", providerProperty("nativeVane"));
  backend::SignedInSession created = std::move(session).value();
  co_await completeSignIn(created.sessionCookie, created, "nativeVane");
  model_.config_.host->setVaneLoginHasWritePermissions();
  model_.currentLoadingAuthProvider.send(std::nullopt);
  co_return Done{};
}

void ZorbSignIn::showAppleSignIn() {
  model_.loop().assertCurrent();
  model_.event("auth_sheet_shown", providerProperty("apple"));
  apple_->startSignIn();
}

Task<SessionOutcome<Done>> ZorbSignIn::signInWithApple(authservices::AppleIdCredential credential) {
  model_.loop().assertCurrent();
  model_.event("auth_sheet_success", providerProperty("apple"));
  backend::AppleCredential apple;
  apple.identityToken = credential.identityToken;
  apple.user = credential.user;
  apple.hasFullName = credential.fullName.has_value();
  if (credential.fullName) {
    apple.givenName = credential.fullName->givenName;
    apple.familyName = credential.fullName->familyName;
  }
  apple.email = credential.email;
  apple.description = "AppleIDCredential(user: " + credential.user + ")";
  std::shared_ptr<backend::ZorbBackend> backend = model_.backend();
  auto call = backend->signIn().createSessionWithIdentityToken(std::move(apple));
  backend::CallOutcome<backend::SignedInSession> session = co_await std::move(call);
  if (!session.ok()) co_return failure<Done>(session.error());
  model_.event("auth_sheet_createdsession", providerProperty("apple"));
  backend::SignedInSession signedIn = std::move(session).value();
  co_await completeSignIn(signedIn.sessionCookie, signedIn, "apple");
  co_return Done{};
}

Task<SessionOutcome<Done>> ZorbSignIn::signInWithGoogle() {
  model_.loop().assertCurrent();
  // Held weakly while the sheet waits: a sign-in still waiting when the app
  // goes must not keep its screens alive past the parts they reach.
  std::weak_ptr<ui::ViewController> presenting = model_.config_.host->rootViewController();
  if (presenting.expired()) co_return Done{};
  model_.currentLoadingAuthProvider.send(AuthProvider::provider(OAuth2Provider::googleIos));
  model_.event("auth_sheet_shown", providerProperty("google"));

  using SignedIn = SessionOutcome<googlesignin::GoogleUser>;
  auto google = model_.config_.googleSignIn;
  auto wait = runtime::awaitCompletion<SignedIn>([google, presenting](runtime::Completion<SignedIn> done) {
    auto root = presenting.lock();
    if (!root) return done(failure<googlesignin::GoogleUser>(Error::cancelled()));
    google->signIn(root, std::nullopt, {},
                   [done](std::optional<googlesignin::GoogleUser> user, std::optional<Error> error) {
                     if (error) return done(failure<googlesignin::GoogleUser>(*error));
                     if (!user) {
                       return done(failure<googlesignin::GoogleUser>(
                           Error("GoogleSignInWrapper", "Unknown error occurred", -1)));
                     }
                     done(SignedIn(std::in_place, std::move(*user)));
                   });
  });
  std::optional<SignedIn> signedIn = co_await wait;
  if (!signedIn) signedIn = failure<googlesignin::GoogleUser>(Error::cancelled());

  // A failure of the sheet or the backend: quiet when the user cancelled.
  auto failed = [this](const SessionError& error) {
    model_.currentLoadingAuthProvider.send(std::nullopt);
    if (readableDescription(error).find("user canceled") != std::string::npos) return SessionOutcome<Done>(Done{});
    return failure<Done>(error);
  };
  if (const SessionError* error = failureOf(*signedIn)) co_return failed(*error);
  model_.event("auth_sheet_success", providerProperty("google"));

  const googlesignin::GoogleUser& user = signedIn->value();
  std::shared_ptr<backend::ZorbBackend> backend = model_.backend();
  auto call = backend->signIn().createSessionWithIdToken(user.idToken, user.description);
  backend::CallOutcome<backend::SignedInSession> session = co_await std::move(call);
  if (!session.ok()) co_return failed(session.error());
  model_.event("auth_sheet_createdsession", providerProperty("google"));
  backend::SignedInSession created = std::move(session).value();
  co_await completeSignIn(created.sessionCookie, created, "google");
  model_.currentLoadingAuthProvider.send(std::nullopt);
  co_return Done{};
}

Task<void> ZorbSignIn::completeSignIn(std::string sessionCookie, std::optional<backend::SignedInSession> session,
                                     std::optional<std::string> providerName) {
  model_.loop().assertCurrent();
  model_.event("auth_success");
  AuthedCredentials signedIn{std::move(sessionCookie), session ? std::optional(session->sessionID) : std::nullopt,
                             std::move(providerName)};
  model_.saveAuthedCredentials(signedIn);
  model_.installCredentials(Credentials::authed(std::move(signedIn)));
  model_.config_.host->syncStoredPushToken();
  co_await model_.statusChecks().showFixAuthStatusViewIfNecessary();
  const std::optional<RecoverableAuthStatus> pending = model_.recoverableAuthStatus.value();
  if (!pending || *pending == RecoverableAuthStatus::disconnected) model_.zorbState.send(ZorbState::authed());
}

void ZorbSignIn::presentExistingAccountAlert(SignInMethod method, std::function<void()> createNewAccount) {
  model_.loop().assertCurrent();
  auto alert = ui::AlertController::make(
      "Existing account found",
      "An account with the same email address has already been created. Please log in using that account or "
      "create a new account.");
  const char* title = nullptr;
  switch (method) {
    case SignInMethod::email: title = "Continue with Email"; break;
    case SignInMethod::google: title = "Sign in with Google"; break;
    case SignInMethod::apple: title = "Sign in with Apple"; break;
    case SignInMethod::vane: title = "Sign in with Vane"; break;
    case SignInMethod::unrecognized: break;
  }
  if (title) {
    std::weak_ptr<ZorbModel> weak = model_.weak_from_this();
    alert->addAction({title, ui::AlertActionStyle::defaultStyle, [weak, method] {
                        if (auto model = weak.lock()) model->signIn().signInAgain(method);
                      }});
  }
  alert->addAction({"Create new account", ui::AlertActionStyle::defaultStyle, std::move(createNewAccount)});
  model_.presentOverRoot(alert);
}

void ZorbSignIn::signInAgain(SignInMethod method) {
  model_.loop().assertCurrent();
  model_.start([](std::weak_ptr<ZorbModel> weak, SignInMethod method) -> Task<void> {
    auto model = weak.lock();
    if (!model) co_return;
    switch (method) {
      case SignInMethod::google: (void)co_await model->signIn().signInWithGoogle(); break;
      case SignInMethod::apple: model->signIn().showAppleSignIn(); break;
      case SignInMethod::vane:
        (void)co_await model->signIn().authenticate(AuthProvider::provider(OAuth2Provider::vane));
        break;
      case SignInMethod::email:
      case SignInMethod::unrecognized: (void)co_await model->signIn().authenticate(AuthProvider::email()); break;
    }
  }(model_.weak_from_this(), method));
}

}  // namespace zorb::session
