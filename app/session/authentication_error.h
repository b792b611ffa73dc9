// AuthenticationError: why the web sign-in produced no session cookie. The
// errors are zorb::Error values of the domain "AuthenticationError", the case
// as the code and, where the case has one, the callback URL as the message.
//
//   return authenticationError(AuthenticationErrorCode::invalidCallbackURL, url);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::session {

inline constexpr std::string_view kAuthenticationErrorDomain = "AuthenticationError";

enum class AuthenticationErrorCode : int {
  // The callback URL cannot be split into components or has no query.
  invalidCallbackURL = 1,
  // It has no "sessionCookie" query item, or that item has no value.
  authlessResponseStateNotFound = 2,
  // The session ended without an error and without a callback URL.
  noCallbackURL = 3,
};

Error authenticationError(AuthenticationErrorCode code, std::string callbackURL = {});

// The case of an AuthenticationError; none for errors of other domains.
std::optional<AuthenticationErrorCode> authenticationErrorCode(const Error& error);

}  // namespace zorb::session
