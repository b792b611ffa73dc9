// ZorbSignIn: the sign-in flows of the session: the accounts site (e-mail,
// or the social network through the site), the social network's own app
// with its pending OAuth cookie, Sign in with Apple and Google, and their
// common end that stores and publishes the signed-in credentials. It owns
// the accounts-site and Apple sign-in managers. While a flow runs its
// provider is on the model's `currentLoadingAuthProvider`.
//
// Lives on the main loop, like the model: call it there. A part of
// ZorbModel, made and held by it (`model.signIn()`); it installs
// credentials, moves the session state and shows alerts through the model.
// Secrets never reach the log.
//
//   SessionOutcome<Done> outcome = co_await model->signIn().authenticate(AuthProvider::email());
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/session/apple_authentication_manager.h"
#include "app/session/auth_option.h"
#include "app/session/orda_authentication_manager.h"
#include "app/session/session_error.h"
#include "app/session/sign_in_method.h"
#include "platform/runtime/task.h"

namespace zorb::session {

class ZorbModel;

class ZorbSignIn {
 public:
  explicit ZorbSignIn(ZorbModel& model);
  ZorbSignIn(const ZorbSignIn&) = delete;
  ZorbSignIn& operator=(const ZorbSignIn&) = delete;

  AppleAuthenticationManager& appleAuthenticationManager() { return *apple_; }
  OrdaAuthenticationManager& ordaAuthenticationManager() { return *orda_; }

  // Adds the native social-network option to the model's `authOptions`.
  runtime::Task<void> prepareNativeVaneAuthOption();
  runtime::Task<AuthOption> fetchAuthOption(OAuth2Provider provider);
  // The accounts-site page for a provider and the flow's analytics name.
  std::pair<std::optional<std::string>, std::optional<std::string>> authURL(const AuthProvider& provider);
  // Accounts-site sign-in (e-mail, or the social network through the site).
  runtime::Task<SessionOutcome<Done>> authenticate(AuthProvider provider);

  // ---- The social network's own app ----
  // Opens the social network's start page; failures are shown to the user.
  void startNativeVaneSignIn(const std::string& authURL, const std::string& oauth2Cookie);
  // The start page for the backend's authorisation URL; none unless the URL
  // holds all seven OAuth parameters.
  std::optional<std::string> nativeVaneAuthURL(const std::string& url);
  // The social network's callback: creates the session with the pending
  // OAuth cookie (used once). Fails with AuthError missingOauthCookie without
  // one, with the backend's AccountWithSameEmailExists when the address
  // belongs to another account (call again with its token to go on), or with
  // the backend's error.
  runtime::Task<SessionOutcome<Done>> finishNativeVaneSignIn(std::string code, std::string state,
                                                             std::optional<std::string> oauthDataToken);
  // The OAuth cookie the social network's callback will use; the sign-in
  // screen and logout drop it.
  const std::optional<std::string>& nativeVaneoauth2Cookie() const { return nativeVaneOauth2Cookie_; }
  void setNativeVaneoauth2Cookie(std::optional<std::string> cookie) { nativeVaneOauth2Cookie_ = std::move(cookie); }

  // ---- Apple and Google ----
  void showAppleSignIn();
  runtime::Task<SessionOutcome<Done>> signInWithApple(authservices::AppleIdCredential credential);
  runtime::Task<SessionOutcome<Done>> signInWithGoogle();

  // Stores and publishes the signed-in credentials, checks for a recovery
  // and, when none is pending, switches to `authed`. Never fails.
  runtime::Task<void> completeSignIn(std::string sessionCookie, std::optional<backend::SignedInSession> session,
                                     std::optional<std::string> providerName);
  // The alert offering the account that already has the address, by the
  // method it signs in with, or a new account.
  void presentExistingAccountAlert(SignInMethod method, std::function<void()> createNewAccount);
  void signInAgain(SignInMethod method);

 private:
  ZorbModel& model_;
  std::shared_ptr<OrdaAuthenticationManager> orda_;
  std::shared_ptr<AppleAuthenticationManager> apple_;
  std::optional<std::string> nativeVaneOauth2Cookie_;
};

}  // namespace zorb::session
