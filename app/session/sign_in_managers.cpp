// The Apple and web sign-in managers.
#include "app/session/apple_authentication_manager.h"
#include "app/session/authentication_error.h"
#include "app/session/orda_authentication_manager.h"
#include "platform/foundation/url_components.h"
#include "platform/runtime/completion.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::session {

using namespace authservices;

void AppleAuthenticationManager::startSignIn() {
  ZORB_ASSERT_UI_THREAD();
  AppleIdRequest request;
  request.requestedScopes = {AppleIdScope::fullName, AppleIdScope::email};
  service_->performRequests({request}, weak_from_this());
}

void AppleAuthenticationManager::didCompleteWithAuthorization(const AuthorizationCredential& credential) {
  if (const auto* apple = std::get_if<AppleIdCredential>(&credential)) {
    if (callback) callback(*apple);
  } else if (const auto* password = std::get_if<PasswordCredential>(&credential)) {
    log_("Unhandled password credential: " + password->user, telemetry::LogLevel::error);
  }
}

Result<std::string> OrdaAuthenticationManager::sessionCookie(const std::string& callbackURL) {
  auto components = foundation::UrlComponents::parse(callbackURL);
  if (!components) return authenticationError(AuthenticationErrorCode::invalidCallbackURL, callbackURL);
  auto items = components->queryItems();
  if (!items) return authenticationError(AuthenticationErrorCode::invalidCallbackURL, callbackURL);
  for (const auto& item : *items) {
    if (item.name != "sessionCookie") continue;
    if (!item.value) break;
    return *item.value;
  }
  return authenticationError(AuthenticationErrorCode::authlessResponseStateNotFound, callbackURL);
}

runtime::Task<Result<std::string>> OrdaAuthenticationManager::authenticate(std::string url) {
  ZORB_ASSERT_UI_THREAD();
  auto wait = runtime::awaitCompletion<Result<std::string>>([this, url](runtime::Completion<Result<std::string>> done) {
    auto session = factory_->makeSession(
        url, std::string(kCallbackURLScheme),
        [done](std::optional<std::string> callbackURL, std::optional<Error> error) {
          if (error) return done(*error);
          if (!callbackURL) return done(authenticationError(AuthenticationErrorCode::noCallbackURL));
          done(sessionCookie(*callbackURL));
        });
    authSession = session;
    session->setPrefersEphemeralWebBrowserSession(true);
    if (!session->start()) {
      done(Error(std::string(kWebAuthenticationSessionErrorDomain), "The sign-in page could not be shown.",
                 kPresentationContextInvalid));
    }
  });
  std::optional<Result<std::string>> result = co_await wait;
  if (!result) co_return Error::cancelled();
  co_return std::move(*result);
}

}  // namespace zorb::session
