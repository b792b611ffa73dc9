// Values of the sign-in operations: the session a sign-in creates, the
// Sign in with Apple credential as the platform hands it over, the OAuth
// providers and the web sign-in request.
//
// Plain values.
//
//   AppleCredential c{.identityToken = tokenBytes, .user = "001.abc"};
//   auto session = co_await backend->createSessionWithIdentityToken(c);
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorb::backend {

// A signed-in session: the cookie the app stores and the server's record.
struct SignedInSession {
  std::string sessionCookie;
  std::string sessionID;
  std::string userID;
  bool operator==(const SignedInSession&) const = default;
};

struct AppleCredential {
  std::optional<std::string> identityToken;  // raw bytes, UTF-8 expected
  std::string user;
  bool hasFullName = false;
  std::optional<std::string> givenName;
  std::optional<std::string> familyName;
  std::optional<std::string> email;
  // The credential's text for log lines.
  std::string description;
};

// Numbered as the authentication service numbers them.
enum class OAuthProvider { vane = 0, google = 1, microsoft = 2, vaneIOS = 3, appleIOS = 4, googleIOS = 5 };

struct AuthRequest {
  std::string authURL;
  std::string oauth2Cookie;
};

// One URL type the app declares: its name and its schemes.
struct DeclaredURLType {
  std::optional<std::string> name;
  std::vector<std::string> schemes;
};

// "<first scheme of the type named orda_zorb_oauth>://oauth", else
// "orda-zorb://oauth".
std::string oauthRedirectURL(const std::vector<DeclaredURLType>& types);

}  // namespace zorb::backend
