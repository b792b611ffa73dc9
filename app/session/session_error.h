// SessionError: any failure a session operation reports: a backend failure
// (passed on unchanged), a sign-in error of the session's own (`AuthError`),
// or an error value of a platform part (keychain, crypto, the sign-in sheets,
// the JSON kit).
//
// Plain values and pure functions; any thread.
//
//   SessionOutcome<Credentials> r = co_await model->fetch();
//   if (auto* e = failureOf(r)) alert(readableDescription(*e));
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "api/backend/backend_error.h"
#include "api/backend/sign_in_types.h"
#include "platform/runtime/result.h"

namespace zorb::session {

// Errors of the sign-in flows, with the text the user is shown. (A sign-in
// whose e-mail address belongs to another account fails with the backend's
// `AccountWithSameEmailExists`; see `accountWithSameEmailExists`.)
struct AuthError {
  enum class Kind { failedToGenerateNativeVaneAuthURL, missingOauthCookie };
  Kind kind = Kind::missingOauthCookie;

  static AuthError missingOauthCookie() { return {Kind::missingOauthCookie}; }

  std::string_view description() const;
};

using SessionError = std::variant<backend::BackendError, AuthError, Error>;

template <class T>
using SessionOutcome = Result<T, SessionError>;
// The value of an outcome that carries none.
using Done = std::monostate;

// The outcome's error; null when it succeeded.
template <class T>
const SessionError* failureOf(const SessionOutcome<T>& outcome) {
  return outcome.ok() ? nullptr : &outcome.error();
}

// The existing-account failure of a sign-in, with its data token and the
// existing account's method; null for any other error.
const backend::AccountWithSameEmailExists* accountWithSameEmailExists(const SessionError& error);

// The text for an alert: the backend's readable message, the sign-in error's
// description, or the error's own message.
std::string readableDescription(const SessionError& error);
// The error in one line for logs (cookies redacted).
std::string describe(const SessionError& error);

// The domain of `ZorbModelError`; its one case, missingAuthURL, is code 1.
inline constexpr std::string_view kZorbModelErrorDomain = "ZorbModelError";
Error missingAuthURLError();

}  // namespace zorb::session
