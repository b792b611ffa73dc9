// Every scene of the app program (scene.h), in the order the gallery draws
// them, and the scenes themselves: each lives in a file of its own
// (NAME_scene.cpp) and is listed here once.
#pragma once

#include <vector>

#include "tools/zorb/scene.h"

namespace zorb::tools {

const std::vector<ScreenScene>& screenScenes();

// The input bar's screens, drawn from the assembled app as a new, anonymous
// person uses it (its empty bar is the main screen's "main-anonymous"): the
// add menu and the model menu opened from it ("composer-menus", "composer-model-menu"), the
// prompt (PROMPT, else a default one) typed ("composer-typed"), a file
// (--attach, else a small text file) attached from the add menu's Files and
// uploaded ("composer-attached"), the stop button while the reply streams
// ("composer-stop"), the bar after the reply ("composer-after-reply"), and
// the chips of files the upload refuses or the app cannot send
// ("composer-chips").
//
//   zorb screens --png bar.png --screen composer-stop "What is a fox?"
ScreenScene composerScene();

// The conversation screen, drawn from the app: the person sends the prompt
// (PROMPT, else a default one) and the scene draws the reply while it
// streams ("conversation-streaming"), when it has finished
// ("conversation-finished") and after the person has pulled the
// transcript back to its top ("conversation-scrolled-up").
//
//   zorb screens --png chat.png --screen conversation-finished "What is a fox?"
//
// The long conversation: the development backend gives each new account
// one conversation of many turns ("--long N", 120 by default); the person
// signs in with Google from the top bar, taps its row in the sidebar, and
// the scene draws its end ("conversation-long-bottom") and, after the
// person has flicked the transcript back to its first turn, loading each
// earlier page on the way, its top ("conversation-long-paged").
//
//   zorb screens --png long.png --long 1000 --screen conversation-long-paged
ScreenScene conversationScene();
ScreenScene conversationLongScene();

// The transcript's prompt rows, drawn from the app: the person sends the
// prompt (PROMPT, else a default one), edits it from its bubble's menu and
// sends the edit; the scene draws the version switcher under the edited
// prompt ("messages-edited"), the first version after stepping back to it
// ("messages-first-version") and the prompt's text selected from the menu
// a long press on it shows ("messages-select").
//
//   zorb screens --png rows.png --screen messages-edited "What is a fox?"
ScreenScene messagesScene();

// The reasoning views of one reply, drawn from the app: the person sends
// the prompt (PROMPT, else a research question that makes the development
// backend stream a research trace); the scene draws the reply's research
// section while the trace streams in ("reasoning-turn-section"), its
// thinking display once it has finished ("reasoning-turn-thinking") and
// the reasoning sheet that display opens, with the research timeline
// ("reasoning-turn-trace").
//
//   zorb screens --png trace.png --screen reasoning-turn-trace "researchtrace: how old is the loom?"
ScreenScene reasoningScene();

// A reply's blocks drawn from the app, each in a conversation of its own:
// the server's errors (the development backend told to fail the turn's
// call, so that nothing shows in the person's prompt), a reply whose
// second picture is withheld ("drawimages") and one that refers to earlier
// conversations ("memoryrefs"), its references' sheet and a reference's
// page, and the sheet a code artifact's card opens ("artifact-sheet").
//
//   zorb screens --png refs.png --screen reply-references
ScreenScene repliesScene();

// The sidebar's own pages drawn from the app for a signed-in person with a
// history (its Tasks row shows above the conversations): the
// history failing to load (the development backend fails its listing), and
// the tasks the sidebar's Tasks row presents: none, the editor of a new
// one, a list of tasks made in it, and the editor once the daily tasks'
// allowance is used up.
//
//   zorb screens --png tasks.png --screen tasks-list
ScreenScene tasksScene();
ScreenScene sidebarErrorScene();

// The Lumora page's camera-roll strip drawn from the app for a signed-in
// person: the gate asking for photo access (tall on a new device, text
// only under its flag, collapsed from the fourth opening of the app on),
// and photo access denied or limited in the device's settings.
//
//   zorb screens --png gate.png --screen feed-gate-collapsed
ScreenScene lumoraScene();
ScreenScene lumoraOpenedBeforeScene();
ScreenScene lumoraMinimalGateScene();

// The main screen in the assembled app, reached as a person reaches it: an
// anonymous account ("main-anonymous") then Google's sign-in, the start of a
// prompt typed for the backend's typeahead suggestions ("main-typeaheads"),
// the reply read aloud ("main-read-aloud"), the toolbar's panel
// ("main-panel"), a swipe between pages ("main-swipe"), the glass tabs of
// system 26 at rest and mid-swipe ("main-glass", "main-glass-swipe"), the
// sidebar ("main-sidebar"), the temporary chat ("main-anonymous-temporary"),
// and the companions tab's grid, chat, call (with the companion's voice
// settings from its Settings control: "voice-settings-companion") and full
// screen.
//
//   zorb screens --png main.png --screen main-lumora --dark
ScreenScene mainScene();
// The main screen's tabs (main-chat, main-lumora, main-companions) in the
// assembled app, each tapped as a person taps it.
ScreenScene mainPagesScene();

// The root view controller's screens for the render review, drawn from the
// app's window as a new user meets them: past the sign-in screen (the
// sign-in scene's "sign-in-tagline"), the main screen once signed in with Google
// ("root-main"), and the recoverable-account screen laid over it
// ("root-recoverable") once the development backend answers the session's
// check as an unconfirmed address and the app, coming back to the front,
// checks it.
//
// Runs on the program's main loop, against the development backend it
// starts (not --backend), in a home of its own under the program's
// temporary folder.
ScreenScene rootScene();

// The settings sheet for the render review, drawn from the app's window as
// the app presents it: a staff person signed in with Google opens the
// conversation sidebar and taps its Settings button; the list
// ("settings-list", with the rows its flags show) is drawn over the main
// screen, at the bottom edge on a phone and as a card in the middle of a
// tablet, then the pages its rows push inside the sheet (Kids Mode off:
// "settings-kids-mode-off", "settings-customize-zorb",
// "settings-companions", Share Links with none shared:
// "settings-shared-links-empty", "settings-data-controls"), and, the sheet
// dragged away, the debug sheet from the sidebar's Debug button over the
// built-in servers ("settings-debug-off").
//
// Runs on the program's main loop, in a home of its own under the
// program's temporary folder.
ScreenScene settingsScene();

// The scene of the what's-new sheet and the atmospheric background: the
// sheet as the app presents it when a person opens it a second time (the
// development flag values' announcement, its picture from the development
// web server, the version in its title and its action button:
// "whats-new"), and the background's sky two and a half seconds into its
// dawn, drawn by the renderer on the CPU stand-in of the GPU
// ("atmospheric"; the app shows this renderer on no screen yet).
//
//   zorb screens --png sheet.png --screen whats-new --dark
ScreenScene whatsNewScene();
ScreenScene atmosphericScene();

// The image tab's full-screen viewer drawn from the app: a signed-in person
// generates a picture on the Lumora page, opens it and makes its video; the
// scene draws the video with its sound tracks ("viewer-video-tracks"), the
// share sheet of the video once it is saved as a media post
// ("viewer-share-sheet"), the confirmation the viewer's sheet asks when the
// heart of that video's tile in the library is tapped
// ("viewer-unfavorite-sheet") and, in an app of its own, a
// video the development backend gives a sound of its own
// ("viewer-video-speaker").
//
//   zorb screens --png viewer.png --screen viewer-video-tracks
ScreenScene viewerScene();

}  // namespace zorb::tools
