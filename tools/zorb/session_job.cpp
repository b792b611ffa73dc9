/*
 * Both jobs go through runSessionJob, which launches the app and then hands the run to one
 * coroutine, signInToApp or signOutOfApp, whose result is the job's exit status. signInToApp does
 * not launch the app itself, so a caller with its own run must do that first.
 */
#include "tools/zorb/session_job.h"

#include <cstdio>

#include "app/root/driver.h"
#include "platform/ui/views/window.h"
#include "tools/zorb/app_person.h"
#include "tools/zorb/app_run.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

namespace {

using namespace std::chrono_literals;

int failSession(const std::string& what) { return failJob("session", what); }

runtime::Task<int> signOutOfApp(AppRun& run) {
  if (!co_await waitForFirstScreen(run)) co_return failSession(noFirstScreen(run));
  // A stored session the server rejects is signed out by the app itself.
  if (co_await rejectedSession(run)) {
    sayLine("session: signed out");
    co_return 0;
  }
  // An anonymous session ends here too: it is not signed in, so the job succeeds without going
  // through the settings.
  if (!root::shownSession(*run.app).signedIn) {
    sayLine("session: signed out (no signed-in session was stored)");
    co_return 0;
  }
  if (auto out = co_await signOutAsAPersonWould(run); !out) co_return failSession(out.error().message());
  sayLine("session: signed out");
  co_return 0;
}

}  // namespace

runtime::Task<int> signInToApp(AppRun& run, std::optional<std::string> googleIdToken) {
  // Tests that a token is present, not what it holds: an empty string still takes the Google path.
  if (googleIdToken) {
    // A stored session the server rejects is signed out, not signed in again.
    if (!co_await waitForFirstScreen(run)) co_return failSession(noFirstScreen(run));
    if (co_await rejectedSession(run)) co_return 1;
    auto signedIn = co_await signInWithGoogleAsAPersonWould(run, *googleIdToken);
    if (!signedIn) co_return failSession(signedIn.error().message());
    co_return signedIn->rejected ? 1 : 0;
  }
  // The session line is printed below, once the rejected case has returned.
  auto signedIn = co_await signInAsAPersonWould(run, /*say=*/false);
  if (!signedIn) co_return failSession(signedIn.error().message());
  if (signedIn->rejected) co_return 1;
  // A stored anonymous account is named as a new one is.
  saySession(run, root::shownSession(*run.app).signedIn);
  co_return 0;
}

namespace {

void runSessionJob(JobStart start, std::optional<BackendOrigin> backend, bool signOut) {
  runAppJob(start, "session", {.backend = std::move(backend)},
            [signOut, token = start.googleIdToken](AppRun& run) -> runtime::Task<int> {
              run.launch();
              // The lambda is no coroutine itself: it passes on the task of one that takes the
              // token by value, so that task does not lean on the lambda's captures.
              return signOut ? signOutOfApp(run) : signInToApp(run, token);
            });
}

}  // namespace

void startSessionJob(JobStart start, const SessionCommand& command) {
  runSessionJob(std::move(start), command.backend, false);
}

void startSignOutJob(JobStart start) { runSessionJob(std::move(start), std::nullopt, true); }

}  // namespace zorb::tools
