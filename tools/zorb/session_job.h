// The app program's session job: starts the session model the way the app
// does (keychain in the app's home, API backend, sign-in sheets), signs in
// and prints the account state, so a run shows whether the credentials of an
// earlier run survived.
//
//   zorb --session                          stored credentials, else anonymous
//   zorb --session --sign-in-google TOKEN   Google sign-in when none are stored
//   ... --backend http://127.0.0.1:PORT     that backend instead of a
//                                           development backend in-process
//
// Prints "session: signed in with <method> (stored)" for credentials found
// in the keychain, "session: signed in with google" after a new sign-in and
// "session: anonymous account <id>" for an anonymous session.
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/app_home.h"
#include "app/session/zorb_model.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/task.h"

namespace zorb::tools {

struct SessionJobOptions {
  std::optional<std::string> backendURL;
  std::optional<std::string> googleIdToken;
  // Runs after a successful sign-in with the session model; its status is
  // the job's.
  std::function<runtime::Task<int>(std::shared_ptr<session::ZorbModel> model)> afterSignIn;
};

void startSessionJob(runtime::MainLoop& loop, const foundation::AppHome& home, SessionJobOptions options,
                     std::function<void(int status)> done);

}  // namespace zorb::tools
