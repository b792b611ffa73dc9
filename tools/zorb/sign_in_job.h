// The sign-in job of the app program: drives the real onboarding screen,
// headless, against a development backend running in the program, with its
// accounts site.
//
//   zorb --sign-in --skip                      continues anonymously
//   zorb --sign-in --sign-in-email ADDRESS     Other options, Continue with
//                                              Email; the web sheet plays the
//                                              browser against the accounts
//                                              site; the recovery the address
//                                              asks for ("+mfa", "+unconfirmed",
//                                              "+deleted") is completed as a
//                                              user would
//
// Stored signed-in credentials are found first: a second run prints
// "sign-in: signed in with <method> (stored)". Otherwise it prints
// "sign-in: anonymous account <id>" or "sign-in: signed in with email", and
// the final state ("state: authed", "state: authless"). The screens run on
// a virtual clock of their own, moved as the job goes on.
//
// Runs on the caller's thread (the program's UI thread) until it is done.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/foundation/app_home.h"
#include "tools/zorb/scene.h"

namespace zorb::tools {

struct SignInJobOptions {
  bool skip = false;
  std::optional<std::string> email;
  // Whether the development flags carry the sign-in screen's traffic banner
  // (which takes the place of the tagline).
  bool trafficBanner = true;
};

// The exit status: 0 when signed in (or anonymous), 1 otherwise.
int runSignInJob(const foundation::AppHome& home, const SignInJobOptions& options);

// The screens on the way, in homes of their own under the system's
// temporary folder: "sign-in-start" to "sign-in-signed-in" signing in with
// e-mail, the "sign-in-mfa-*" steps of a second factor, and the unconfirmed
// address and deleted account recoveries.
ScreenScene signInScene();

}  // namespace zorb::tools
