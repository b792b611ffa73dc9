// The system's web authentication session: a browser sheet that shows a
// sign-in page and ends when the page redirects to the app's callback
// scheme, handing back that callback URL.
//
// A session is made for one page and one callback scheme with a completion
// that runs at most once: with the callback URL, or with an error (the user
// closed the sheet: `kCanceledLogin`). `start` reports whether the sheet could
// be shown; when it returns false the completion never runs. An ephemeral
// session shares no cookies or website data with the user's browser.
//
// Threading: made, started and completed on the main loop. Implementations:
// the platform's in an app build, `FakeWebAuthenticationSessionFactory` here.
//
//   auto session = factory->makeSession(url, "com.zorbapp", [](auto url, auto error) { ... });
//   session->setPrefersEphemeralWebBrowserSession(true);
//   if (!session->start()) fail();
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::authservices {

inline constexpr std::string_view kWebAuthenticationSessionErrorDomain =
    "com.apple.AuthenticationServices.WebAuthenticationSession";
enum WebAuthenticationSessionErrorCode : int {
  kCanceledLogin = 1,
  kPresentationContextNotProvided = 2,
  kPresentationContextInvalid = 3,
};

class WebAuthenticationSession {
 public:
  using CompletionHandler =
      std::function<void(std::optional<std::string> callbackURL, std::optional<Error> error)>;

  virtual ~WebAuthenticationSession() = default;
  virtual void setPrefersEphemeralWebBrowserSession(bool ephemeral) = 0;
  // Shows the sheet; false when it cannot be shown.
  virtual bool start() = 0;
  // Closes the sheet; the completion runs with `kCanceledLogin`.
  virtual void cancel() = 0;
};

class WebAuthenticationSessionFactory {
 public:
  virtual ~WebAuthenticationSessionFactory() = default;
  virtual std::shared_ptr<WebAuthenticationSession> makeSession(
      std::string url, std::string callbackURLScheme, WebAuthenticationSession::CompletionHandler completion) = 0;
};

}  // namespace zorb::authservices
