// Credentials: who the app is to the backend: a signed-in user (session
// cookie) or an anonymous one (a signed challenge), and the request headers
// that carry them on every call, websocket and asset request.
//
// Plain value. JSON: {"authed": {"_0": {...}}} or {"authless": {"_0": {...}}};
// an object with no key, another single key, or two keys fails with a
// type-mismatch error "Invalid number of keys found, expected one.".
//
//   Credentials c = Credentials::authed({.sessionCookie = "abc"});
//   c.headerPairs();   // {{"cookie", "sso=abc; sso-rw=abc"}}
#pragma once

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/session/authed_credentials.h"
#include "app/session/authless_credentials.h"

namespace zorb::session {

class Credentials {
 public:
  // Signed-in credentials with an empty cookie (what a failed read leaves).
  Credentials() = default;
  static Credentials authed(AuthedCredentials c) { return Credentials(std::move(c)); }
  static Credentials authless(AuthlessCredentials c) { return Credentials(std::move(c)); }

  bool isAuthed() const { return value_.index() == 0; }
  // The signed-in credentials; null for anonymous ones.
  const AuthedCredentials* authedCredentials() const { return std::get_if<AuthedCredentials>(&value_); }
  const AuthlessCredentials* authlessCredentials() const { return std::get_if<AuthlessCredentials>(&value_); }

  // Signed in: one pair, "cookie" = "sso=<cookie>; sso-rw=<cookie>". Anonymous:
  // "x-anonuserid", "x-challenge", "x-signature" in this order. Values are
  // used as stored, without escaping.
  std::vector<std::pair<std::string, std::string>> headerPairs() const;
  // The same pairs as a map from header name to value.
  std::map<std::string, std::string> headers() const;

  static Credentials decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

 private:
  explicit Credentials(AuthedCredentials c) : value_(std::move(c)) {}
  explicit Credentials(AuthlessCredentials c) : value_(std::move(c)) {}

  std::variant<AuthedCredentials, AuthlessCredentials> value_;
};

}  // namespace zorb::session
