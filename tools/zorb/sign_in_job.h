// The sign-in job of the app program: starts the app against a development
// backend running in the program, with its accounts site, and signs in on
// the app's own sign-in screen as a person does.
//
//   zorb sign-in --skip                       continues anonymously
//   zorb sign-in --sign-in-email ADDRESS      Other options, Continue with
//                                              Email; the web sheet plays the
//                                              browser against the accounts
//                                              site; the recovery the address
//                                              asks for ("+mfa", "+unconfirmed",
//                                              "+deleted") is completed as a
//                                              user would
//
// A stored signed-in session is found first: a second run prints
// "sign-in: signed in with <method> (stored)". Otherwise it prints
// "sign-in: anonymous account <id>" or "sign-in: signed in with email", and
// the final state ("state: authed", "state: authless").
//
// Runs on the program's main loop; `done` receives the exit status: 0 when
// signed in (or anonymous), 1 otherwise.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "tools/zorb/app_run.h"
#include "tools/zorb/scene.h"

namespace zorb::tools {

struct SignInJobOptions {
  bool skip = false;
  std::optional<std::string> email;
  // Whether the development flags carry the sign-in screen's traffic banner
  // (which takes the place of the tagline).
  bool trafficBanner = true;
  // The measurer of the app window's text (required).
  const ui::FreeTypeTextMeasurer* fonts = nullptr;
};

void startSignInJob(JobStart start, const SignInCommand& command);

// The screens on the way, each flow in a home of its own under the
// program's temporary folder: "sign-in-start" to "sign-in-signed-in"
// signing in with e-mail, the "sign-in-mfa-*" steps of a second factor, and
// the unconfirmed address and deleted account recoveries.
ScreenScene signInScene();

}  // namespace zorb::tools
