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
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/root/driver.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/ui/testing/window_driver.h"
#include "tools/zorb/terminal_text.h"

namespace zorb::tools {

struct AppRun;

struct SignedIn {
  // The server rejected the stored session: the app signed out (said on
  // standard error), and the next run starts as a new user.
  bool rejected = false;
};

// Whether the app's "Please log in again" alert is up.
bool logInAgainShown(AppRun& run);
// What a person sees when no first screen they could go on from came: the
// sign-in screen without Skip (anonymous use is off in the app's flags, or
// the stored birth year is too young for it), or neither screen.
std::string noFirstScreen(AppRun& run);

// Waits for the first screen the app shows (the sign-in screen, the main
// screen or its "Please log in again" alert), answering its prompts; with
// a stored session, until the server has had its say about it. False when
// none came.
runtime::Task<bool> waitForFirstScreen(AppRun& run);

// Prints the session's "session: ..." line: the sign-in method, else the
// anonymous account, " (stored)" after it when `stored`.
void saySession(AppRun& run, bool stored);

// Waits for the first screen: with a stored session the main screen, else
// the sign-in screen, where it taps "Skip"; then for the chat's composer.
// Prints "session: ..." as the session job does, unless `say` is false.
runtime::Task<Result<SignedIn>> signInAsAPersonWould(AppRun& run, bool say = true);

// Signs in with Google as a person would: a stored signed-in session is
// used as it is; else, on the sign-in screen (reached with the top bar's
// "Sign in" when an anonymous session is stored), taps "Continue with
// Google" and picks `account` on Google's sheet; then waits for the chat's
// composer. Prints "session: ..." as the session job does.
// With `say` false nothing is printed.
runtime::Task<Result<SignedIn>> signInWithGoogleAsAPersonWould(AppRun& run, std::string account, bool say = true);

// Taps the composer, types `text` and taps Send; fails when the composer
// or its Send button does not show.
runtime::Task<Result<void>> sendAsAPersonWould(AppRun& run, std::string text);

// Whether the backend's typeahead suggestions for the text typed show over
// the composer.
bool typeaheadsShown(AppRun& run);
// Whether the shown conversation's reply is still coming (root::replyInProgress).
bool generatingReply(AppRun& run);
// The shown conversation's last message when it is a reply of Zorb's after
// the prompt; none otherwise.
std::optional<models::Message> lastReply(AppRun& run);
// Whether the selected conversation's last turn has finished: a reply of
// Zorb's after the prompt, and nothing of the conversation generating.
bool replyFinished(AppRun& run);

// Waits, answering the app's prompts as it goes, until the selected
// conversation's reply has finished (replyFinished) and answers that reply;
// an error when it did not within `limit`.
runtime::Task<Result<models::Message>> waitForReply(AppRun& run, std::chrono::milliseconds limit);

// Taps the tab of the top bar titled `title` as a person does, once a
// person can tap it (answering the app's prompts meanwhile), and lets the
// page come in; false when no such tab showed.
runtime::Task<bool> tapTabAsAPersonWould(AppRun& run, std::string title);

// Opens the stored conversation whose server id is `conversationID` as a
// link to it does (the app's own way to a conversation, which anonymous
// accounts without a sidebar have too); fails unless the app selects it.
runtime::Task<Result<void>> openConversationAsAPersonWould(AppRun& run, std::string conversationID);

// Whether a view matching `query` shows in the app's window within `limit`
// (with `shown` false: whether none shows any more), the app's prompts
// answered on the way.
runtime::Task<bool> showsWithin(AppRun& run, ui::ViewQuery query, std::chrono::milliseconds limit, bool shown = true);

// The first view matching `query` that a person can touch, in the shown
// windows from the top (with `last`, the last such view of the topmost
// window holding one); null when none.
ui::View* shownInApp(AppRun& run, const ui::ViewQuery& query, bool last = false);

// Taps the first (or last) view matching `query` that a person can see,
// once one shows within `limit` (shownInApp); false when none did.
runtime::Task<bool> tapWhenShown(AppRun& run, ui::ViewQuery query, std::chrono::milliseconds limit, bool last = false);

// Taps the first view matching `query` once a person can reach it, in any
// window of the scene; while it lies outside the visible part of the scroll
// view holding it, drags that up (or down) as a person scrolls. False when
// none could be tapped within `limit`.
runtime::Task<bool> scrollToAndTap(AppRun& run, ui::ViewQuery query, std::chrono::milliseconds limit);

// Taps the text input of the first field matching `field` that a person
// can reach (the field itself, or the input inside it), in any window of
// the scene, once one shows within `limit`, and types `text` into it; false
// when none showed or it took no text.
runtime::Task<bool> typeIntoWhenShown(AppRun& run, ui::ViewQuery field, std::string text,
                                      std::chrono::milliseconds limit);

// Opens the conversation sidebar with the top bar's button, as a person
// taps it; fails when the bar has none (an anonymous session) or the
// sidebar does not come.
runtime::Task<Result<void>> openSidebarAsAPersonWould(AppRun& run);

// Signs out as a person would: the sidebar's Settings, then "Sign Out";
// fails unless the app comes back to its sign-in screen signed out.
runtime::Task<Result<void>> signOutAsAPersonWould(AppRun& run);

// Taps the button whose title is `title` (a label inside a button takes no
// touch of its own), once one a person can reach shows within `limit`.
runtime::Task<bool> tapButtonTitled(AppRun& run, std::string title, std::chrono::milliseconds limit);

// Attaches the files at `paths` as a person does: taps the composer's add
// button, the menu's "Files" row, and picks them in the document picker the
// app shows; fails when the button, the row or the picker does not show, or
// the picker refuses the files.
runtime::Task<Result<void>> attachFilesAsAPersonWould(AppRun& run, std::vector<std::filesystem::path> paths);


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
