// The sign-in flows of the session model: the accounts site, the social
// network's own app, Sign in with Apple and Google, and their common end.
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

Task<void> ZorbModel::prepareNativeVaneAuthOption() {
  config_.loop->assertCurrent();
  AuthOption option = co_await fetchAuthOption(OAuth2Provider::vaneIos);
  AuthOptionSet options = authOptions.value();
  options.insert(std::move(option));  // an option already there for the provider stays
  authOptions.send(std::move(options));
}

Task<AuthOption> ZorbModel::fetchAuthOption(OAuth2Provider provider) {
  config_.loop->assertCurrent();
  std::shared_ptr<backend::ZorbBackend> backend = backend_;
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

std::pair<std::optional<std::string>, std::optional<std::string>> ZorbModel::authURL(const AuthProvider& provider) {
  std::string path;
  std::string name;
  if (provider.isEmail()) {
    name = "email";
    path = config_.host->checkGate("ios_direct_email_login_enabled") ? "/sign-in?redirect=zorb-app&email=true"
                                                                      : "/sign-in?redirect=zorb-app";
  } else {
    const OAuth2Provider p = *provider.oauth2Provider();
    if (p != OAuth2Provider::vane) {
      // The app's own native providers have no page on the accounts site.
      const int n = static_cast<int>(p);
      if (n < static_cast<int>(OAuth2Provider::google) || n > static_cast<int>(OAuth2Provider::googleIos)) {
        log("Unhandled provider: " + oauth2ProviderName(p), LogLevel::error);
      }
      return {std::nullopt, std::nullopt};
    }
    name = "webVane";
    path = "/sign-in?redirect=zorb-app&provider=vane";
  }
  std::string url = config_.accountsHost + path;
  if (!foundation::UrlComponents::parse(url)) return {std::nullopt, name};
  return {std::move(url), std::move(name)};
}

Task<SessionOutcome<Done>> ZorbModel::authenticate(AuthProvider provider) {
  config_.loop->assertCurrent();
  currentLoadingAuthProvider.send(provider);
  auto [url, name] = authURL(provider);
  if (!url) {
    currentLoadingAuthProvider.send(std::nullopt);
    co_return failure<Done>(missingAuthURLError());
  }
  if (name) event("auth_sheet_shown", providerProperty(*name));
  auto orda = orda_;
  Result<std::string> cookie = co_await orda->authenticate(*url);
  if (!cookie) {
    currentLoadingAuthProvider.send(std::nullopt);
    co_return failure<Done>(cookie.error());
  }
  if (name) event("auth_sheet_createdsession", providerProperty(*name));
  co_await completeSignIn(std::move(*cookie), std::nullopt, name);
  currentLoadingAuthProvider.send(std::nullopt);
  co_return Done{};
}

std::optional<std::string> ZorbModel::nativeVaneAuthURL(const std::string& url) {
  auto components = foundation::UrlComponents::parse(url);
  if (!components) return std::nullopt;
  auto items = components->queryItems();
  if (!items || items->empty()) return std::nullopt;
  std::array<std::optional<std::string>, kStartPageKeys.size()> values;
  for (const auto& item : *items) {
    auto key = std::find(kStartPageKeys.begin(), kStartPageKeys.end(), item.name);
    if (key == kStartPageKeys.end()) {
      log("Unknown query parameter: " + item.name, LogLevel::warning);
      continue;
    }
    values[static_cast<std::size_t>(key - kStartPageKeys.begin())] = item.value;
  }
  // Values are encoded for the query, so one holding "&", "=", "+" or "#"
  // reaches the page as the same value instead of changing the query.
  std::string page = config_.vaneWebHost + "/i/oauth2_start_flow";
  for (std::size_t i = 0; i < kStartPageKeys.size(); ++i) {
    if (!values[i]) return std::nullopt;
    page += i == 0 ? "?" : "&";
    page += std::string(kStartPageKeys[i]) + "=" +
            foundation::percentEncode(*values[i], foundation::UrlCharacterSet::unreserved());
  }
  return page + "&dummy_param=DUMMY";
}

void ZorbModel::startNativeVaneSignIn(const std::string& authURL, const std::string& oauth2Cookie) {
  config_.loop->assertCurrent();
  event("auth_sheet_shown", providerProperty("nativeVane"));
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
    log("Auth url was invalid: " + authURL, LogLevel::error);
    presentErrorAlert("Please try a different login method (auth url was invalid)");
    return;
  }
  nativeVaneOauth2Cookie_ = oauth2Cookie;
  auto root = config_.host->rootViewController();
  if (ui::Window* window = root ? root->window() : nullptr) window->system().openURL(page);
}

Task<SessionOutcome<Done>> ZorbModel::finishNativeVaneSignIn(std::string code, std::string state,
                                                             std::optional<std::string> oauthDataToken) {
  config_.loop->assertCurrent();
  event("auth_sheet_success", providerProperty("nativeVane"));
  const AuthProvider vane = AuthProvider::provider(OAuth2Provider::vane);
  currentLoadingAuthProvider.send(vane);
  if (!nativeVaneOauth2Cookie_) {
    currentLoadingAuthProvider.send(std::nullopt);
    co_return failure<Done>(AuthError::missingOauthCookie());
  }
  std::string cookie = std::exchange(nativeVaneOauth2Cookie_, std::nullopt).value();  // a second callback finds none
  std::shared_ptr<backend::ZorbBackend> backend = backend_;
  auto call = backend->signIn().createSessionV2(std::move(state), std::move(code), std::move(cookie),
                                       /*promptOnDuplicateEmail=*/true, std::move(oauthDataToken));
  backend::CallOutcome<backend::SignedInSession> session = co_await std::move(call);
  if (!session.ok()) {
    currentLoadingAuthProvider.send(std::nullopt);
    co_return failure<Done>(session.error());
  }
  event("auth_sheet_createdsession", providerProperty("nativeVane"));
  backend::SignedInSession created = std::move(session).value();
  co_await completeSignIn(created.sessionCookie, created, "nativeVane");
  config_.host->setVaneLoginHasWritePermissions();
  currentLoadingAuthProvider.send(std::nullopt);
  co_return Done{};
}

void ZorbModel::showAppleSignIn() {
  config_.loop->assertCurrent();
  event("auth_sheet_shown", providerProperty("apple"));
  apple_->startSignIn();
}

Task<SessionOutcome<Done>> ZorbModel::signInWithApple(authservices::AppleIdCredential credential) {
  config_.loop->assertCurrent();
  event("auth_sheet_success", providerProperty("apple"));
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
  std::shared_ptr<backend::ZorbBackend> backend = backend_;
  auto call = backend->signIn().createSessionWithIdentityToken(std::move(apple));
  backend::CallOutcome<backend::SignedInSession> session = co_await std::move(call);
  if (!session.ok()) co_return failure<Done>(session.error());
  event("auth_sheet_createdsession", providerProperty("apple"));
  backend::SignedInSession signedIn = std::move(session).value();
  co_await completeSignIn(signedIn.sessionCookie, signedIn, "apple");
  co_return Done{};
}

Task<SessionOutcome<Done>> ZorbModel::signInWithGoogle() {
  config_.loop->assertCurrent();
  auto root = config_.host->rootViewController();
  if (!root) co_return Done{};
  currentLoadingAuthProvider.send(AuthProvider::provider(OAuth2Provider::googleIos));
  event("auth_sheet_shown", providerProperty("google"));

  using SignedIn = SessionOutcome<googlesignin::GoogleUser>;
  auto google = config_.googleSignIn;
  auto wait = runtime::awaitCompletion<SignedIn>([google, root](runtime::Completion<SignedIn> done) {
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
    currentLoadingAuthProvider.send(std::nullopt);
    if (readableDescription(error).find("user canceled") != std::string::npos) return SessionOutcome<Done>(Done{});
    return failure<Done>(error);
  };
  if (const SessionError* error = failureOf(*signedIn)) co_return failed(*error);
  event("auth_sheet_success", providerProperty("google"));

  const googlesignin::GoogleUser& user = signedIn->value();
  std::shared_ptr<backend::ZorbBackend> backend = backend_;
  auto call = backend->signIn().createSessionWithIdToken(user.idToken, user.description);
  backend::CallOutcome<backend::SignedInSession> session = co_await std::move(call);
  if (!session.ok()) co_return failed(session.error());
  event("auth_sheet_createdsession", providerProperty("google"));
  backend::SignedInSession created = std::move(session).value();
  co_await completeSignIn(created.sessionCookie, created, "google");
  currentLoadingAuthProvider.send(std::nullopt);
  co_return Done{};
}

Task<void> ZorbModel::completeSignIn(std::string sessionCookie, std::optional<backend::SignedInSession> session,
                                     std::optional<std::string> providerName) {
  config_.loop->assertCurrent();
  event("auth_success");
  AuthedCredentials signedIn{std::move(sessionCookie), session ? std::optional(session->sessionID) : std::nullopt,
                             std::move(providerName)};
  saveAuthedCredentials(signedIn);
  installCredentials(Credentials::authed(std::move(signedIn)));
  config_.host->syncStoredPushToken();
  co_await showFixAuthStatusViewIfNecessary();
  const std::optional<RecoverableAuthStatus> pending = recoverableAuthStatus.value();
  if (!pending || *pending == RecoverableAuthStatus::disconnected) zorbState.send(ZorbState::authed());
}

void ZorbModel::presentExistingAccountAlert(SignInMethod method, std::function<void()> createNewAccount) {
  config_.loop->assertCurrent();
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
    std::weak_ptr<ZorbModel> weak = weak_from_this();
    alert->addAction({title, ui::AlertActionStyle::defaultStyle, [weak, method] {
                        if (auto model = weak.lock()) model->signInAgain(method);
                      }});
  }
  alert->addAction({"Create new account", ui::AlertActionStyle::defaultStyle, std::move(createNewAccount)});
  presentOverRoot(alert);
}

void ZorbModel::signInAgain(SignInMethod method) {
  config_.loop->assertCurrent();
  start([](std::weak_ptr<ZorbModel> weak, SignInMethod method) -> Task<void> {
    auto model = weak.lock();
    if (!model) co_return;
    switch (method) {
      case SignInMethod::google: (void)co_await model->signInWithGoogle(); break;
      case SignInMethod::apple: model->showAppleSignIn(); break;
      case SignInMethod::vane:
        (void)co_await model->authenticate(AuthProvider::provider(OAuth2Provider::vane));
        break;
      case SignInMethod::email:
      case SignInMethod::unrecognized: (void)co_await model->authenticate(AuthProvider::email()); break;
    }
  }(weak_from_this(), method));
}

}  // namespace zorb::session
