// The development accounts site: the sign-in pages the app opens in its web
// sheet, served on the development web server.
//   GET /sign-in              a form that asks for an e-mail address;
//   GET /sign-in/email?address=A
//                             signs the "email:" identity of A in and
//                             redirects (302) to the app's callback
//                             "com.zorbapp://done?sessionCookie=<cookie>";
//   GET /confirm?sessionCookie=C
//                             confirms the e-mail address of the account
//                             signed in with C (what "Verify" opens).
// The registry's address conventions apply ("+mfa", "+unconfirmed"), and
// an address containing "+deleted" signs in to an account deleted now.
// A missing or empty address or cookie gets 400, an unknown cookie 404,
// each with a plain-text reason; nothing is changed then.
//
// Handlers run on the web server's threads; the registry is thread-safe and
// must outlive the server's serving.
//
//   serveAccountsSite(web, backend.accounts());
#pragma once

#include <string>

namespace zorb::devbackend {

class AccountRegistry;
class DevWebServer;

inline constexpr const char* kAppCallback = "com.zorbapp://done";

void serveAccountsSite(DevWebServer& web, AccountRegistry& accounts);

}  // namespace zorb::devbackend
