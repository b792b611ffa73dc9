// What a person does in the app that several of the program's jobs do the
// same way: signs in on the first screen (the stored session, else
// "Skip" on the sign-in screen for an anonymous account), types a prompt
// into the composer and taps Send, taps what a screen shows.
//
// Runs on the program's main loop, in the run's tasks.
//
//   auto signedIn = co_await signInAsAPersonWould(run);
//   co_await sendAsAPersonWould(run, "What is a fox?");
#pragma once

#include <chrono>
#include <string>

#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/ui/testing/window_driver.h"

namespace zorb::tools {

struct AppRun;

struct SignedIn {
  // The server rejected the stored session: the app signed out (said on
  // standard error), and the next run starts as a new user.
  bool rejected = false;
};

// Waits for the first screen: with a stored session the main screen, else
// the sign-in screen, where it taps "Skip"; then for the chat's composer.
// Prints "session: ..." as the session job does.
runtime::Task<Result<SignedIn>> signInAsAPersonWould(AppRun& run);

// Signs in with the Google account `account` as a person would, for what
// only a signed-in user reaches: the stored signed-in session, else "Sign
// in" on the main screen of an anonymous account (or the first screen
// itself), "Continue with Google", and the account picked in the system's
// Google sheet; a stored session the server rejects is logged in again the
// same way. Prints "session: signed in with google" (" (stored)").
runtime::Task<Result<SignedIn>> signInWithGoogleAsAPersonWould(AppRun& run, std::string account);

// Taps the composer, types `text` and taps Send; fails when the composer
// or its Send button does not show.
runtime::Task<Result<void>> sendAsAPersonWould(AppRun& run, std::string text);

// Taps the first (or last) view matching `query` that a person can see,
// once one shows within `limit`; false when none did.
runtime::Task<bool> tapWhenShown(AppRun& run, ui::ViewQuery query, std::chrono::milliseconds limit, bool last = false);

// Taps the button whose title is `title` (a label inside a button takes no
// touch of its own), once one a person can reach shows within `limit`.
runtime::Task<bool> tapButtonTitled(AppRun& run, std::string title, std::chrono::milliseconds limit);

// Answers what the app asks on the way as a person in a hurry does: its
// notification prompt with "Don't Allow", the birth-year sheet with
// "Continue" on the year it shows (an adult's). Whether it answered any.
bool answerAppPrompts(AppRun& run);

// Whether the app has told the user their session is over ("Please log in
// again"); if so it confirms the alert as a person would and says so on
// standard error.
runtime::Task<bool> rejectedSession(AppRun& run);

// After a call the server refused for its session (`error`): the person
// leaves the app and comes back, as the app checks its session then; true
// once the app has ended the session (an anonymous account is set aside and
// a new one made, a signed-in one is signed out with its alert), said on
// standard error.
runtime::Task<bool> sessionEndedAfter(AppRun& run, const Error& error);

}  // namespace zorb::tools
