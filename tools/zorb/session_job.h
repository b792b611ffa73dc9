// The app program's session job: starts the app and signs in as a person
// does, then prints the account state, so a run shows whether the
// credentials of an earlier run survived.
//
//   zorb session                    the stored session (the app restores
//                                    it), else "Skip" on the sign-in screen
//   zorb session --sign-in-google   "Continue with Google" when no signed-in
//                                    session is stored; the Google sheet
//                                    answers with the token
//   zorb sign-out                   "Sign Out" in the settings, reached
//                                    through the sidebar
//   ... --backend http://127.0.0.1:PORT   that backend instead of a
//                                        development backend in-process
//
// Prints "session: signed in with <method> (stored)" for a stored session
// (once the server has accepted it), "session: signed in with google" after
// a new sign-in and "session: anonymous account <id>" for an anonymous
// session; "session: signed out" after --sign-out.
//
// A stored session the server rejects is ended the way the app ends it
// once the user confirms its "Please log in again" alert: the credentials
// are removed and the app is back at its sign-in screen; a rejected
// anonymous account is set aside in the keychain, so the next run starts as
// a new user. The job then says so on standard error and fails (--sign-out
// says so and succeeds: the session is gone).
//
// Runs on the program's main loop; `done` receives the exit status.
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/task.h"
#include "tools/zorb/app_run.h"

namespace zorb::tools {

void startSessionJob(JobStart start, const SessionCommand& command);
void startSignOutJob(JobStart start);

// Signs in to the launched app of `run` as the session job does (the
// stored session, else Google with `googleIdToken`, else "Skip") and prints
// its "session: ..." line; 0, or 1 after saying why on standard error.
runtime::Task<int> signInToApp(AppRun& run, std::optional<std::string> googleIdToken);

}  // namespace zorb::tools
