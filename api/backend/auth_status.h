// AuthStatus: what the authentication-status check concludes about the
// backend's current session headers.
//
// Accepted; recoverable with the state the user can fix (second factor,
// unconfirmed e-mail, deleted account, lost connection); or rejected with the
// failure that caused it. A plain value.
//
//   if (status.kind == AuthStatus::Kind::recoverable &&
//       status.recoverable == RecoverableAuthState::disconnected) restartBackend();
#pragma once

#include <optional>

#include "api/backend/backend_error.h"

namespace zorb::backend {

enum class RecoverableAuthState { needMFA, unconfirmedEmail, deletedUser, disconnected };

struct AuthStatus {
  enum class Kind { accepted, recoverable, rejected };
  Kind kind = Kind::accepted;
  std::optional<RecoverableAuthState> recoverable;  // set when recoverable
  std::optional<BackendError> error;                // set when rejected

  static AuthStatus accepted() { return {}; }
  static AuthStatus recoverableWith(RecoverableAuthState s) { return {Kind::recoverable, s, std::nullopt}; }
  static AuthStatus rejected(BackendError e) { return {Kind::rejected, std::nullopt, std::move(e)}; }
};

}  // namespace zorb::backend
