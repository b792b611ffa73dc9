// The results of checking a session with the backend, as the session model
// uses them: `AuthStatus` (accepted, recoverable with a
// `RecoverableAuthStatus`, or rejected with the error) and their texts for
// log lines.
//
// The types are the backend's own; this header names them for the session.
//
//   log("showFixAuthStatusViewIfNecessary: " + describe(RecoverableAuthStatus::needMFA));
#pragma once

#include <string>
#include <string_view>

#include "api/backend/auth_status.h"

namespace zorb::session {

using AuthStatus = backend::AuthStatus;
// needMFA, unconfirmedEmail, deletedUser, disconnected.
using RecoverableAuthStatus = backend::RecoverableAuthState;

// The case name: "needMFA", "unconfirmedEmail", "deletedUser", "disconnected".
std::string_view describe(RecoverableAuthStatus status);
// "accepted", "recoverable(needMFA)" or "rejected(<error>)".
std::string describe(const AuthStatus& status);

}  // namespace zorb::session
