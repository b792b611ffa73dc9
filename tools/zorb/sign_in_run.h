// The steps a person takes on the app's sign-in screen, for the sign-in job
// and its screens: "Skip", or "Other options" and "Continue with Email",
// then the accounts site in the web sheet (the program plays the browser
// against the development accounts site), and the recovery the address
// asks for: the second factor (a device picked, the one-time password
// typed), the unconfirmed address (Verify opens the accounts site, whose
// confirmation link is followed before coming back to the app) and the
// deleted account (Re-enable account).
//
// Runs on the program's main loop, in the run's tasks.
//
//   auto status = co_await signInOnOnboarding(run, options, [&](const std::string& state) { ... });
#pragma once

#include <functional>
#include <string>

#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "tools/zorb/sign_in_job.h"

namespace zorb::tools {

struct AppRun;

// Draws the app's window as the screen `state` ("sign-in-start", ...); an
// error ends the sign-in.
using SignInPictures = std::function<Result<void>(const std::string& state)>;

// Signs in on the launched app of `run` as `options` ask (a stored session
// is found first) and prints what the job prints; the exit status.
runtime::Task<int> signInOnOnboarding(AppRun& run, SignInJobOptions options, SignInPictures pictures);

}  // namespace zorb::tools
