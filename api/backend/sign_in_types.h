// Values of the sign-in operations: the session a sign-in creates, the
// Sign in with Apple credential as the platform hands it over, the OAuth
// providers, the web sign-in request, and the failure of a sign-in whose
// e-mail address already belongs to another account.
//
// Plain values.
//
//   AppleCredential c{.identityToken = tokenBytes, .user = "001.abc"};
//   auto session = co_await backend->createSessionWithIdentityToken(c);
#pragma once

#include <optional>
#include <string>
#include <string_view>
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

// How an account signs in. The raw values are "email", "google", "apple",
// "vane" and "unrecognized".
enum class SignInMethod { email, google, apple, vane, unrecognized };

std::string_view signInMethodRawValue(SignInMethod method);
// Exact, case-sensitive match of a raw value; none for any other text.
std::optional<SignInMethod> signInMethodFromRawValue(std::string_view raw);
// The app's method for a sign-in method number of the identity service:
// e-mail and password, Google, the social network and Apple map to their
// cases; unspecified, SSO and numbers the app does not know are unrecognized.
SignInMethod signInMethodFromWire(int wireValue);

// The sign-in found an existing account with the same e-mail address that
// signs in another way. `oauthDataToken` lets a new account be created all
// the same (a credential: never logged); `signInMethod` is the existing
// account's first method.
struct AccountWithSameEmailExists {
  std::string oauthDataToken;
  SignInMethod signInMethod = SignInMethod::unrecognized;
  bool operator==(const AccountWithSameEmailExists&) const = default;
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
