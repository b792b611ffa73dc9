// AuthProvider: what a sign-in action is about: an identity provider of the
// account service, or e-mail sign-in (which has none).
//
// Plain value. Two `email` values are equal; two providers are equal when
// their provider numbers are; `email` never equals a provider. Hashing
// follows equality.
//
//   AuthProvider::provider(OAuth2Provider::googleIos) == AuthProvider::email();  // false
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "app/session/oauth2_provider.h"

namespace zorb::session {

class AuthProvider {
 public:
  static AuthProvider email() { return AuthProvider(std::nullopt); }
  static AuthProvider provider(OAuth2Provider p) { return AuthProvider(p); }

  bool isEmail() const { return !provider_; }
  // The identity provider; none for e-mail.
  std::optional<OAuth2Provider> oauth2Provider() const { return provider_; }

  // "email" or "provider(<name>)", for log lines.
  std::string description() const;

  friend bool operator==(const AuthProvider&, const AuthProvider&) = default;
  std::size_t hash() const { return provider_ ? static_cast<std::size_t>(*provider_) + 1 : 0; }

  struct Hash {
    std::size_t operator()(const AuthProvider& p) const { return p.hash(); }
  };

 private:
  explicit AuthProvider(std::optional<OAuth2Provider> p) : provider_(p) {}
  std::optional<OAuth2Provider> provider_;
};

}  // namespace zorb::session
