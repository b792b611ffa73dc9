// The app program's session job: starts the session model the way the app
// does (keychain in the app's home, API backend, sign-in sheets), signs in
// and prints the account state, so a run shows whether the credentials of an
// earlier run survived.
//
//   zorb --session                   stored credentials, else anonymous
//   zorb --session --sign-in-google  Google sign-in when none are stored
//   zorb --sign-out                  forgets the signed-in session
//   ... --backend http://127.0.0.1:PORT   that backend instead of a
//                                        development backend in-process
//
// Prints "session: signed in with <method> (stored)" for credentials found
// in the keychain (once the server has accepted them), "session: signed in
// with google" after a new sign-in and "session: anonymous account <id>" for
// an anonymous session; "session: signed out" after --sign-out.
//
// A session the server rejects (the check of stored credentials, or a later
// call failing as unauthenticated) is ended the way the app ends it once the
// user confirms the "Please log in again" alert: the credentials are
// removed and the app is back at its sign-in screen; a rejected anonymous
// account is set aside in the keychain, so the next run starts as a new user.
// The job then says so on standard error and fails.
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "api/backend/backend_error.h"
#include "app/session/zorb_model.h"
#include "platform/foundation/app_home.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"
#include "tools/zorb/command_line.h"

namespace zorb::tools {

// What the work after a sign-in ended with: its exit status, or the failure
// of a call the server refused as unauthenticated (the session is rejected).
struct AfterSignIn {
  int status = 0;
  std::optional<backend::BackendError> rejectedBy;
};

struct SessionJobOptions {
  std::optional<BackendOrigin> backend;
  std::optional<std::string> googleIdToken;
  bool signOut = false;
  // The development backend the job starts seeds each new account's history
  // with this many conversations.
  int seedConversations = 0;
  // ... and one conversation of this many turns.
  int longConversationTurns = 0;
  // The pause between the streamed chunks of its replies (its default when unset).
  std::optional<std::chrono::milliseconds> tokenInterval;
  // Runs after a successful sign-in with the session model.
  std::function<runtime::Task<AfterSignIn>(std::shared_ptr<session::ZorbModel> model)> afterSignIn;
};

void startSessionJob(runtime::MainLoop& loop, const foundation::AppHome& home, SessionJobOptions options,
                     std::function<void(int status)> done);

// Whether a call failed because the server does not accept the session.
bool isSessionRejection(const backend::BackendError& error);

}  // namespace zorb::tools
