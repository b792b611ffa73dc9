// A companion call held in the assembled app as a person holds one, for the
// program's clip and companion-screen jobs: the app (against the
// development backend the run starts, with its realtime voice peer) in a
// fresh home below the program's temporary folder, whose microphone hears
// the user's voice after a lead of silence long enough for the companion's
// opening line. The person signs in with Google, opens the top bar's
// Companions tab, taps the companion's tile, lets the opening line play,
// then speaks (or, without a voice, types a greeting) and hears the answer:
// the peer's scripted reply or the given reply speech, which the peer is
// handed once the user has begun to speak. Once the character's recording
// holds the whole reply and a quiet tail after it, the person captures the
// moment: the call ends and its clip share sheet shows.
//
// Also the steps the companion job shares: calling from the grid and typing
// into the call.
//
// Runs on the app's main loop. Diagnostic lines go to standard error.
//
//   runCompanionCallApp(options, {}, [&](AppRun& run) -> runtime::Task<Result<void>> {
//     co_return co_await holdCompanionCall(run, options);
//   });
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/result.h"
#include "platform/runtime/task.h"
#include "platform/ui/testing/window_driver.h"
#include "tools/zorb/app_run.h"

namespace zorb::tools {

struct CompanionCallOptions {
  std::string companionId = "mirel";
  // Mono samples at 24 kHz: what the user says (none: the microphone is silent).
  std::optional<std::vector<float>> userSpeech;
  // What the companion answers (mono at 24 kHz); none: the peer's scripted reply.
  std::optional<std::vector<float>> replySpeech;
  // Quiet the call's recording keeps after the reply has played out into
  // it, before the capture.
  std::chrono::milliseconds tail{4000};
  // The call's screen drawn here just before the capture.
  std::optional<std::string> callPicture;
  // What the run does at two moments of the way (none: nothing): "grid"
  // once the companions grid shows, before the tile's tap; "call" once the
  // reply has played out, before the capture. A failure ends the call.
  std::function<runtime::Task<Result<void>>(std::string moment)> pause;
  // Merged over the development flag values (a JSON merge patch, as text).
  std::string flagValues;
};

// Starts the app in a fresh home in `look`, its microphone hearing the
// options' user speech after the lead, and runs `body` on it on a main loop
// of its own until it ends; answers its result, or why the home, the fonts
// or the app could not be made.
Result<void> runCompanionCallApp(const CompanionCallOptions& options, ScreenLook look,
                                 std::function<runtime::Task<Result<void>>(AppRun& run)> body);

// Signs in with Google as a person would, opens the Companions tab and taps
// the companion's tile, which calls it, and waits for its character on the
// engine; fails with a clear error when a step does not come (the grid
// shows no such companion). `atGrid` runs once the grid shows, before the
// tap.
runtime::Task<Result<void>> callCompanion(AppRun& run, std::string id,
                                          std::function<runtime::Task<Result<void>>()> atGrid = {});

// Holds the call on the launched app up to its share sheet, and says on
// standard error what the voice peer heard and replied ("companion call:
// heard "...", replied "...""); fails with a clear error when the companion
// does not load, nobody answers or the review does not open.
runtime::Task<Result<void>> holdCompanionCall(AppRun& run, CompanionCallOptions options);

// Taps the call's text field, types `text` and taps its Send button; fails
// when the field does not show.
runtime::Task<Result<void>> typeIntoCall(AppRun& run, std::string text);

// Taps what `query` finds once a person can touch it (it shows, a touch at
// its middle reaches it and no control of it is disabled), within
// `limit`, and waits as long again for `done` to say the control did its
// work; fails naming `what` when the control does not come or the tap
// does nothing.
runtime::Task<Result<void>> tapToDo(AppRun& run, ui::ViewQuery query, std::string what, std::function<bool()> done,
                                    std::chrono::milliseconds limit = std::chrono::seconds(10));

}  // namespace zorb::tools
