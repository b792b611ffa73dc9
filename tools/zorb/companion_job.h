// The app program's companion job: a voice call with a companion, the way
// the app runs one, against the development backend with its realtime voice
// peer and its companion dialogue service, all on loopback.
//
//   zorb --companion ID [--say TEXT ...] [--silence] [--png FILE [--dark] [--size WxH]]
//
// It signs in with a development Google identity (the development backend
// it starts trusts any; the session lives in a home of its own under the
// app home's "companion" folder, new each run), loads the companion
// resources into the engine plug-in, starts the voice session with the
// companion selected, waits for the opening line, then types each TEXT once
// the previous reply has played, and lets a silence pass before it ends;
// with --silence it waits on until the companion's follow-up to the silence
// has been answered (at most 40 s). It reports the relationship experience
// of Mirel and Domric at the end.
// What happened goes to standard error, one line each: "session update: ..."
// (voice, tools and the length of the instructions), "said for the
// companion: ..." (lines sent as user text), "you: ..." and "reply: ..."
// (each reply once), "tool call: ..." (the voice model's relationship
// calls), "scene: ..." (what the games asked of the engine), "music: ..."
// and "ambient music: ..." (the files played), "engine: ..." (the engine
// calls made) and "resources: ..." (the folders loaded). With --png it draws
// the companion screen (the engine's picture with the meter and the control
// column) as the last turn ends and prints the file's name on standard
// output. Runs on the program's main loop; `done` receives the exit status
// (1 when the call fails).
#pragma once

#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "platform/foundation/app_home.h"
#include "platform/runtime/main_loop.h"

namespace zorb::tools {

struct CompanionJobOptions {
  std::string companionId;
  std::vector<std::string> say;
  // --silence: wait for the companion's follow-up after the last turn.
  bool awaitFollowUp = false;
  // --png: the companion screen as the call ends, in this look and size.
  std::optional<std::string> png;
  bool dark = false;
  std::optional<std::pair<double, double>> size;
};

void startCompanionJob(runtime::MainLoop& loop, const foundation::AppHome& home, CompanionJobOptions options,
                       std::function<void(int status)> done);

}  // namespace zorb::tools
