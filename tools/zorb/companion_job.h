// The app program's companion job: a voice call with a companion in the
// assembled app, against the development backend with its realtime voice
// peer and its companion dialogue service, all on loopback.
//
//   zorb companion ID [--say TEXT ...] [--silence] [--png FILE [--dark] [--size WxH]]
//
// As a person would, it signs in with Google (the development backend
// trusts any identity; the companion service answers signed-in callers
// only), opens the top bar's Companions tab, taps the companion's tile,
// which calls it, waits for the opening line, then types each TEXT into
// the call's text field once the previous reply has played, and lets a
// silence pass before it ends the call with its toggle (while the call's
// screen shows neither, the text goes into the call's voice session as the
// field's Send sends it, and the session ends as the toggle ends it); with
// --silence it
// waits on until the companion's follow-up to the silence has played (at
// most 40 s). It reports the relationship experience of Mirel and Domric
// at the end.
// What happened goes to standard error: the app log's journal of the call
// ("companion: session update: ...", "companion: said for the companion:
// ...", "companion: tool call: ...", "companion: scene: ...", "companion:
// music: ...", "companion: call started" ...), and the job's own lines
// "companion: you: ...", "companion: reply: ..." (each reply once, as it
// has played), "companion: resources: ..." (the folders loaded),
// "companion: scene: N" (the character's scene) and "companion: engine:
// ..." (the engine calls made). With --png it draws the app's window
// (the call's own screen) as the last turn ends and prints the file's
// name on standard output. Runs on the program's main loop; `done`
// receives the exit status (1 when the call fails).
#pragma once

#include "tools/zorb/app_run.h"

namespace zorb::tools {

void startCompanionJob(JobStart start, const CompanionCommand& command);

}  // namespace zorb::tools
