// ZorbAuthError: why a sign-in call failed, with the text the user is shown.
// The first two cases count as connection errors in the app's
// classification of user-facing errors.
//
// Plain value; equality and hashing by case.
//
//   return toError(ZorbAuthError::invalidResponse);
#pragma once

#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::models {

enum class ZorbAuthError {
  couldNotGetAppleIdentityToken,
  couldNotGetGoogleIdentityToken,
  invalidResponse,
  unknown,
};

constexpr std::string_view errorDescription(ZorbAuthError error) {
  switch (error) {
    case ZorbAuthError::couldNotGetAppleIdentityToken: return "Could not get Apple Identity Token.";
    case ZorbAuthError::couldNotGetGoogleIdentityToken: return "Could not get Google Identity Token.";
    case ZorbAuthError::invalidResponse: return "Received an invalid response. Please try again.";
    case ZorbAuthError::unknown: break;
  }
  return "An unknown error occurred.";
}

inline constexpr std::string_view kAuthErrorDomain = "ZorbAuthError";

// The error value carrying the case (as its code) and its description.
inline Error toError(ZorbAuthError error) {
  return Error(std::string(kAuthErrorDomain), std::string(errorDescription(error)),
               static_cast<int>(error));
}

}  // namespace zorb::models
