// The outside Google sign-in SDK (OAuth 2.0 and OpenID Connect with PKCE), as
// the operations the app uses: sign in, presenting the SDK's sheet from a
// view controller, and get the signed-in user or an error; and hand it the
// links the app is opened with, of which it takes its own redirects.
//
// The completion runs exactly once, on the main loop, with a user, with an
// error (the user cancelled: `kGoogleSignInCanceled`, whose description says
// "The user canceled the sign-in flow."), or, should the SDK misbehave, with
// neither.
//
// Implementations: the SDK's in an app build, `FakeGoogleSignIn` here.
//
//   google->signIn(rootViewController, std::nullopt, {}, [](auto user, auto error) { ... });
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runtime/result.h"

namespace zorb::ui {
class ViewController;
}

namespace zorb::googlesignin {

inline constexpr std::string_view kGoogleSignInErrorDomain = "com.google.GIDSignIn";
enum GoogleSignInErrorCode : int { kGoogleSignInUnknown = -1, kGoogleSignInKeychain = -2, kGoogleSignInCanceled = -5 };

struct GoogleUser {
  std::string userID;
  std::optional<std::string> idToken;  // the OpenID Connect ID token (a JWT)
  std::optional<std::string> email;
  // The user's text for log lines.
  std::string description;
};

class GoogleSignIn {
 public:
  using Completion = std::function<void(std::optional<GoogleUser> user, std::optional<Error> error)>;

  virtual ~GoogleSignIn() = default;
  virtual void signIn(std::shared_ptr<ui::ViewController> presenting, std::optional<std::string> hint,
                      std::vector<std::string> additionalScopes, Completion completion) = 0;
  // Offers a link the app was opened with to the SDK: true when it is the
  // SDK's own (its OAuth redirect) and the SDK took it.
  virtual bool handleURL(const std::string& url) = 0;
};

// The scheme prefix of the SDK's OAuth redirect: the client id reversed.
inline constexpr std::string_view kGoogleRedirectSchemePrefix = "com.googleusercontent.apps.";

}  // namespace zorb::googlesignin
