// OrdaAuthenticationManager: the accounts site's sign-in pages in a web
// authentication session: shows the page, waits for the site to redirect to
// the app's callback scheme "com.zorbapp", and returns the session cookie the
// callback URL carries in its "sessionCookie" query item.
//
// The session is ephemeral (no cookies shared with the browser). Failures:
// the sheet's own error unchanged (the user closed it), or an
// AuthenticationError: noCallbackURL, invalidCallbackURL (no URL components
// or no query), authlessResponseStateNotFound (no "sessionCookie" item with a
// value). A sheet that cannot be shown fails at once instead of waiting.
//
// Lives on the main loop. Keeps the latest session (`authSession`) so that it
// stays alive while its sheet is up; the next sign-in replaces it.
//
//   OrdaAuthenticationManager web(factory);
//   Result<std::string> cookie = co_await web.authenticate(accountsHost + "/sign-in?redirect=zorb-app");
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/authservices/web_authentication_session.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::session {

inline constexpr std::string_view kCallbackURLScheme = "com.zorbapp";

class OrdaAuthenticationManager {
 public:
  explicit OrdaAuthenticationManager(std::shared_ptr<authservices::WebAuthenticationSessionFactory> factory)
      : factory_(std::move(factory)) {}

  // The session cookie of a sign-in on the page at `url`; resumes once.
  runtime::Task<Result<std::string>> authenticate(std::string url);

  // The cookie a callback URL hands back, or the AuthenticationError.
  static Result<std::string> sessionCookie(const std::string& callbackURL);

  std::shared_ptr<authservices::WebAuthenticationSession> authSession;

 private:
  std::shared_ptr<authservices::WebAuthenticationSessionFactory> factory_;
};

}  // namespace zorb::session
