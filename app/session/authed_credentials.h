// AuthedCredentials: the credentials of a signed-in user: the session cookie
// the backend issued at sign-in, and what the sign-in flow learned besides.
//
// Plain value. JSON keys are the field names; absent optional fields are left
// out when writing, and read as absent when missing or null. Only
// "sessionCookie" is required. This JSON is what the keychain item
// "authedCredentialsKey" holds.
//
//   AuthedCredentials c{.sessionCookie = cookie, .signInMethod = "apple"};
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/json_fwd.h"

namespace zorb::session {

struct AuthedCredentials {
  std::string sessionCookie;
  std::optional<std::string> sessionID;
  // The flow that signed in: "apple", "google", "email", "webVane" or "nativeVane".
  std::optional<std::string> signInMethod;

  static AuthedCredentials decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::session
