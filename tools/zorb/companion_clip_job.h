// The app program's companion clip job: a companion call in the assembled
// app against the development backend, whose review is saved as an MPEG-4
// clip through the call's clip share sheet.
//
// The user's voice (a sound file), when given, is what the app's microphone
// hears; the realtime voice peer answers it (or a typed greeting) with the
// reply speech given as a sound file, or with its own scripted reply. The
// reply goes through the companion's animation pipeline, which animates the
// character on the engine plug-in (recording it for review). The person then
// captures the moment, and the share sheet saves the whole review, or, with
// captions, the trimmed, captioned clip. Optionally the call's screen just
// before the capture is drawn to a PNG.
//
// Runs the app on a main loop of its own (the peer and the encoder run on
// threads of their own). Diagnostic lines go to standard error.
//
//   auto clip = runCompanionClip({.outputPath = "clip.mp4"});
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/root/driver.h"
#include "platform/runtime/result.h"

namespace zorb::tools {

struct CompanionClipOptions {
  std::string outputPath;
  // The companion's reply speech; none: the peer's scripted reply.
  std::optional<std::string> audioPath;
  std::optional<std::string> pngPath;
  // Shares the clip as the clip share sheet does: trimmed, captions switched
  // on (speech recognition as the environment's permission store allows, in
  // the language of the environment's locale), the user's voice mixed in
  // when there is one, and Save, which burns the recognised speech in; a
  // clip without recognised speech is exported without captions.
  bool captions = false;
  // The user's voice (a sound file) heard before the reply.
  std::optional<std::string> userAudioPath;
  // The part of the review kept, in seconds from its start, or, the first
  // negative, both from the end of the review's last words (the end of the
  // last caption recognised in it; the review's end when none is), where
  // the call put the reply; the speech's range when none.
  std::optional<std::pair<double, double>> trim;
  // With captions: the same clip is first saved before captions are
  // switched on, and that copy written here (the same review, so the same
  // pictures without the captions).
  std::optional<std::string> uncaptionedPath;
};

struct CompanionClip {
  std::string path;
  double speechSeconds = 0;
  double reviewSeconds = 0;
  // The exported clip's length: the trimmed part of the review.
  double clipSeconds = 0;
  bool captioned = false;
  // Each caption burned in, from its first to its last frame of the clip (30 a second).
  std::vector<root::ClipCaptionFrames> captions;
  // Every caption recognised in the review, trimmed away or not, in order.
  std::vector<std::string> heard;
};

// Fails with a clear error for unreadable audio, an engine or character that
// cannot be loaded, or a clip that cannot be written.
Result<CompanionClip> runCompanionClip(const CompanionClipOptions& options);

}  // namespace zorb::tools
