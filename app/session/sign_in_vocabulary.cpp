// Texts of the sign-in vocabulary: providers, statuses and errors.
#include "app/session/auth_provider.h"
#include "app/session/auth_status_text.h"
#include "app/session/authentication_error.h"
#include "app/session/oauth2_provider.h"
#include "app/session/session_error.h"

namespace zorb::session {

std::string oauth2ProviderName(OAuth2Provider provider) {
  static constexpr const char* kNames[] = {
      "vane",        "google",     "microsoft",         "vaneIos", "appleIos",       "googleIos",
      "vaneAndroid", "googleAndroid", "appleWeb",       "googleDrive", "microsoftOnedrive", "slack",
      "googleCalendar", "sso",     "googleGmail",       "notion"};
  const int n = static_cast<int>(provider);
  if (n >= 0 && n < static_cast<int>(std::size(kNames))) return kNames[n];
  return "UNRECOGNIZED(" + std::to_string(n) + ")";
}

std::string AuthProvider::description() const {
  return provider_ ? "provider(" + oauth2ProviderName(*provider_) + ")" : "email";
}

std::string_view describe(RecoverableAuthStatus status) {
  switch (status) {
    case RecoverableAuthStatus::needMFA: return "needMFA";
    case RecoverableAuthStatus::unconfirmedEmail: return "unconfirmedEmail";
    case RecoverableAuthStatus::deletedUser: return "deletedUser";
    case RecoverableAuthStatus::disconnected: break;
  }
  return "disconnected";
}

std::string describe(const AuthStatus& status) {
  switch (status.kind) {
    case AuthStatus::Kind::accepted: return "accepted";
    case AuthStatus::Kind::recoverable:
      return "recoverable(" + std::string(describe(status.recoverable.value_or(RecoverableAuthStatus::disconnected))) + ")";
    case AuthStatus::Kind::rejected: break;
  }
  return "rejected(" + (status.error ? backend::defaultDescription(*status.error) : std::string()) + ")";
}

Error authenticationError(AuthenticationErrorCode code, std::string callbackURL) {
  return Error(std::string(kAuthenticationErrorDomain), std::move(callbackURL), static_cast<int>(code));
}

std::optional<AuthenticationErrorCode> authenticationErrorCode(const Error& error) {
  if (error.domain() != kAuthenticationErrorDomain) return std::nullopt;
  return static_cast<AuthenticationErrorCode>(error.code());
}

std::string_view AuthError::description() const {
  if (kind == Kind::failedToGenerateNativeVaneAuthURL) return "Please try a different login method";
  return "Missing auth cookie";
}

const backend::AccountWithSameEmailExists* accountWithSameEmailExists(const SessionError& error) {
  const auto* b = std::get_if<backend::BackendError>(&error);
  return b ? std::get_if<backend::AccountWithSameEmailExists>(b) : nullptr;
}

std::string readableDescription(const SessionError& error) {
  if (const auto* b = std::get_if<backend::BackendError>(&error)) return backend::readableDescription(*b);
  if (const auto* a = std::get_if<AuthError>(&error)) return std::string(a->description());
  const Error& e = std::get<Error>(error);
  return e.message().empty() ? e.describe() : e.message();
}

std::string describe(const SessionError& error) {
  if (const auto* b = std::get_if<backend::BackendError>(&error)) return backend::defaultDescription(*b);
  if (const auto* a = std::get_if<AuthError>(&error)) return "AuthError(" + std::string(a->description()) + ")";
  return std::get<Error>(error).describe();
}

Error missingAuthURLError() {
  return Error(std::string(kZorbModelErrorDomain), "missingAuthURL", 1);
}

}  // namespace zorb::session
