// AuthOption: one sign-in option prepared for the sign-in screen: which
// provider, and either the prepared OAuth request or the failure to prepare it.
//
// Equality and hashing consider the provider only, so a set of options
// (`AuthOptionSet`) holds at most one per provider and keeps the first one
// inserted.
//
//   AuthOptionSet options;
//   options.insert(AuthOption{AuthProvider::email(), AuthRequest{url, cookie}});
#pragma once

#include <unordered_set>
#include <variant>

#include "api/backend/sign_in_types.h"
#include "app/session/auth_provider.h"
#include "app/session/session_error.h"

namespace zorb::session {

// The provider's authorisation page and the OAuth state cookie issued with it.
using AuthRequest = backend::AuthRequest;

struct AuthOption {
  // success: the request; failed: the error.
  using AuthOptionState = std::variant<AuthRequest, SessionError>;

  AuthProvider provider = AuthProvider::email();
  AuthOptionState state;

  bool succeeded() const { return std::holds_alternative<AuthRequest>(state); }
  const AuthRequest* request() const { return std::get_if<AuthRequest>(&state); }

  friend bool operator==(const AuthOption& a, const AuthOption& b) { return a.provider == b.provider; }
  struct Hash {
    std::size_t operator()(const AuthOption& o) const { return o.provider.hash(); }
  };
};

using AuthOptionSet = std::unordered_set<AuthOption, AuthOption::Hash>;

}  // namespace zorb::session
