/*
 * Serves the sign-in form, the sign-in it submits to and the confirmation page, all working on the
 * AccountRegistry. The sign-in issues a session and hands its cookie to the app through a
 * redirect; the confirmation page takes such a cookie back to find the account. The handlers keep
 * nothing between requests.
 */
#include "tools/devbackend/accounts_site.h"

#include "platform/foundation/percent_encoding.h"
#include "tools/devbackend/account_registry.h"
#include "tools/devbackend/dev_web_server.h"

namespace zorb::devbackend {

namespace {

// Returns the first non-empty value of that name. A bare name and an empty value count as missing,
// so "?address=" fares like no address at all.
std::optional<std::string> queryValue(const DevWebServer::Request& request, const std::string& name) {
  for (const auto& [key, value] : request.query) {
    if (key == name && value && !value->empty()) return value;
  }
  return std::nullopt;
}

DevWebServer::Response plain(int status, std::string text) { return {status, "text/plain", std::move(text), {}}; }

}  // namespace

void serveAccountsSite(DevWebServer& web, AccountRegistry& accounts) {
  web.route("/sign-in", [](const DevWebServer::Request&) -> DevWebServer::Response {
    return {200, "text/html",
            "<!doctype html><title>Sign in</title><form action=\"/sign-in/email\" method=\"get\">"
            "<label>E-mail <input name=\"address\" type=\"email\"></label>"
            "<button type=\"submit\">Continue</button></form>",
            {}};
  });
  web.route("/sign-in/email", [&accounts](const DevWebServer::Request& request) -> DevWebServer::Response {
    const auto address = queryValue(request, "address");
    if (!address) return plain(400, "an e-mail address is required");
    if (address->find('@') == std::string::npos) return plain(400, "not an e-mail address");
    auto issued = accounts.signIn({"email:" + *address, prod_auth::EMAIL_PASSWORD, *address, "", ""});
    // The account must exist before it can be marked, and its user id is known only through the
    // issued session. The redirect still follows, so the app receives a cookie for a deleted
    // account.
    if (address->find("+deleted") != std::string::npos) {
      if (auto state = accounts.session(issued.cookie)) accounts.setDeleted(state->userId, true);
    }
    DevWebServer::Response response = plain(302, "signed in");
    // Encoding keeps characters such as '&' or '=' in the cookie from breaking up the callback's
    // query.
    const std::string cookie = foundation::percentEncode(issued.cookie, foundation::UrlCharacterSet::unreserved());
    response.headers.emplace_back("location", std::string(kAppCallback) + "?sessionCookie=" + cookie);
    return response;
  });
  web.route("/confirm", [&accounts](const DevWebServer::Request& request) -> DevWebServer::Response {
    const auto cookie = queryValue(request, "sessionCookie");
    if (!cookie) return plain(400, "a session cookie is required");
    const auto state = accounts.session(*cookie);
    if (!state) return plain(404, "no such session");
    // The flag is set on the account's record, so opening the page again leaves the same result.
    accounts.update(state->userId, [](prod_auth::User& user) { user.set_email_confirmed(true); });
    return {200, "text/html", "<!doctype html><title>Confirmed</title><p>Your e-mail address is confirmed.</p>", {}};
  });
}

}  // namespace zorb::devbackend
