// The app's door for a program that drives it (the app program, a test):
// what such a driver may do beside creating the app (ZorbApp) and tapping
// and typing in its windows. It names the process-wide setup the app needs
// and the facts of a device the app keeps, so a driver never registers
// process-wide hooks or writes the app's settings store itself.
//
// Everything here runs on the program's main thread, the one the app's main
// loop runs on; `prepareProcess` once, before the first app or screen is
// made.
//
//   runtime::MainLoop loop;
//   root::prepareProcess(loop, {.pagesNotDrawn = [](const Error& e) { say(e); }});
//   root::recordEarlierOpenings(*defaults, 3);  // as a device that opened it thrice
//   auto app = root::ZorbApp::create({.loop = &loop, .home = &home, .defaults = defaults.get(), ...});
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/models/message.h"
#include "app/root/sample_screens.h"
#include "app/root/zorb_app.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/ui/views/web_view.h"

namespace zorb::photos {
class PhotoLibrary;
}

namespace zorb::root {

struct ProcessOptions {
  // Hears, once, why web pages cannot be drawn (no display for the web
  // engine); web views then record what they would load instead.
  std::function<void(const Error&)> pagesNotDrawn;
};

// The process-wide registrations of the app: web views get their pages
// from WebKit, started on `loop` when the first web view is made (so a run
// that shows no page never starts it), and the companions' pictures come
// from the build's bundle (or the folder ZORB_COMPANION_BUNDLE names). A
// second call replaces the first's engine with one on its own loop.
void prepareProcess(runtime::MainLoop& loop, ProcessOptions options = {});

// Web views made from now on get their pages from `engine` (a program's
// own, as a desktop window's pages drawn as its widgets); none: they record
// what they would load. Pages already made keep theirs.
void usePagesEngine(ui::WebViewEngineFactory engine);

// The companions' pictures alone, for a driver that draws screens before
// any main loop runs (prepareProcess does this too). Calling it again
// changes nothing.
void useBundledCompanionPictures();

// Stores in `settings` (the app's settings store, before the app is made
// over it) that the app was opened `count` times before, as on a device it
// ran on earlier; the app counts its next opening on from there.
void recordEarlierOpenings(foundation::UserDefaults& settings, int count);

// Stores the voice mode's Autoplay Suggestions setting of `app`'s user as
// the voice settings sheet's switch does (off: a reply's first follow-up is
// never sent by itself); nothing before the app has a user.
void setVoiceAutoplaySuggestions(ZorbApp& app, bool on);

// What the chat page shows, as the facts a program prints and waits on: the
// screen draws them, but not in a form a program reads back (a reply's text
// is laid out markdown; a conversation's id is in its link). Main loop.

// The messages of the conversation the chat page shows, oldest first, as its
// transcript lists them; empty until the chat is made.
std::vector<models::Message> shownMessages(const ZorbApp& app);

// The id of the conversation the chat page shows; none for a new one not yet
// stored, and until the chat is made.
std::optional<std::string> shownConversationID(const ZorbApp& app);

// Whether the reply in the shown conversation is still coming: its composer
// offers Stop for it.
bool replyInProgress(const ZorbApp& app);

// Screens, scenes, pictures and cards.
//
// What the system does to the app beside the taps in its windows, and the
// facts a program waits on that its screens show but do not let it read
// back. The review samples a program draws by name are in
// sample_screens.h, part of this door. All on the main loop.

// The person leaves the app and comes back to it: the scene resigns and
// becomes active again, as the system tells it; the app checks its session
// then.
void leaveAndComeBack(ZorbApp& app);

// Opens `url` in the app as the system hands it a tapped link
// ("https://zorb.example/chat/abc", "orda-zorb://..."); what the app makes
// of it shows on its screens (or in an alert).
void openLink(ZorbApp& app, const std::string& url);

// The person taps the app's notification whose payload is `userInfo`, as
// the system hands the response to the app.
void tapNotification(ZorbApp& app, const foundation::Json& userInfo);

// The device's photo library the app saves pictures to and picks them from:
// what a desktop's photo picker offers, and where a program puts a picture a
// person has on the phone.
photos::PhotoLibrary& devicePhotoLibrary(ZorbApp& app);

// The session as the first screens show it: which screen it puts up and
// whose credentials the app holds (a signed-in account's, an anonymous
// one's, or none: signed out).
struct ShownSession {
  // The session's screen is the sign-in screen.
  bool signInScreen = false;
  // The session's screen is the main one (an anonymous or a signed-in
  // session's; its credentials may still be coming).
  bool mainScreen = false;
  // The credentials are a signed-in account's, and how it signed in
  // ("google"; empty when unknown).
  bool signedIn = false;
  std::string signInMethod;
  // The anonymous account's id when the credentials are one's; else empty.
  std::string anonymousAccount;
  // Why the app's last try to set up an anonymous account failed; none
  // before a failure and once one succeeds.
  std::optional<std::string> setupFailure;

  bool signedOut() const { return !signedIn && anonymousAccount.empty(); }
};
ShownSession shownSession(const ZorbApp& app);

// Ends once the session the app found stored at launch is usable: the
// server has had its say about stored signed-in credentials, or the
// anonymous account is set up again (or the sign-in screen came instead).
// At once when nothing is being checked.
runtime::Task<void> storedSessionChecked(ZorbApp& app);

// Forgets why the last anonymous set-up failed, so that a wait for the next
// try sees only that try's failure. The app itself forgets it when a try
// succeeds.
void forgetSetupFailure(ZorbApp& app);

// Whether the server answers that there is no conversation
// `conversationID` for the session's user; false when it has one or the
// call fails otherwise. For a program telling a mistyped id from one the
// app refuses to open (it says the same for both).
runtime::Task<bool> serverHasNoConversation(ZorbApp& app, std::string conversationID);

// What an intent the app offers to the system said when it ended: its
// spoken dialog and its error, each none when it said none.
struct IntentEnd {
  std::optional<std::string> dialog;
  std::optional<std::string> error;
};

// Whether `name` is one of the voice activity's intents
// ("VoiceModeMuteIntent", "VoiceModeDeafenIntent", "VoiceModeCloseIntent"),
// which the system runs while voice mode is on and which say how they
// ended.
bool isVoiceModeIntent(const std::string& name);

// Runs the intent `name` as the system does (ZorbApp::performIntent), its
// spoken prompts answered by `answer` (none ends it); what it said, or an
// error for a name the app does not offer.
runtime::Task<Result<IntentEnd>> runIntent(
    ZorbApp& app, std::string name, std::function<runtime::Task<std::optional<std::string>>(std::string prompt)> answer = {});

}  // namespace zorb::root
