// SessionStatusChecks: the checks of the backend's view of the session and
// what each verdict leads to. A recoverable status goes to the model's
// `recoverableAuthStatus` (the recovery screens follow it); a rejected
// anonymous account is set aside and a new one set up; rejected signed-in
// credentials raise one "Please log in again" alert at a time, whose button
// signs out to the sign-in screen.
//
// Lives on the main loop, like the model. A part of ZorbModel, made and
// held by it (`model.statusChecks()`); the checks it starts hold the model.
//
//   model->statusChecks().refreshAuthStatus();  // the app came to the front
#pragma once

#include "app/session/auth_status_text.h"
#include "platform/runtime/task.h"

namespace zorb::session {

class ZorbModel;

class SessionStatusChecks {
 public:
  explicit SessionStatusChecks(ZorbModel& model) : model_(model) {}
  SessionStatusChecks(const SessionStatusChecks&) = delete;
  SessionStatusChecks& operator=(const SessionStatusChecks&) = delete;

  // Publishes a recoverable status; anything else changes nothing.
  runtime::Task<void> showFixAuthStatusViewIfNecessary();
  runtime::Task<void> checkAuthlessStatusAndKickIfNecessary();
  runtime::Task<void> checkAuthedStatus();
  void checkAuthedStatusAndKickIfNecessary(const AuthStatus& status);
  // Starts the check that fits the session state; nothing without
  // credentials.
  void refreshAuthStatus();
  // True while the session-expired alert is up.
  bool showingSessionExpiredAlert() const { return showingSessionExpiredAlert_; }

 private:
  ZorbModel& model_;
  bool showingSessionExpiredAlert_ = false;
};

}  // namespace zorb::session
