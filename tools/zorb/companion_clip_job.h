// The app program's companion clip job: a reply spoken by a loaded companion
// character, reviewed and exported as an MPEG-4 clip.
//
// The speech (a sound file, or by default a reply the development backend
// synthesizes) goes in 100 ms chunks through the speech synthesizer to the
// companion's animation pipeline, which animates the character on the engine
// plug-in and plays the audio back in step; the conversation's review is then
// exported whole. Optionally the engine's view mid-speech is drawn to a PNG.
//
// Runs on virtual time, except the encoder, which the loop waits for.
// Diagnostic lines go to standard error.
//
//   auto clip = runCompanionClip({.outputPath = "clip.mp4"});
#pragma once

#include <optional>
#include <string>

#include "platform/runtime/result.h"

namespace zorb::tools {

struct CompanionClipOptions {
  std::string outputPath;
  std::optional<std::string> audioPath;
  std::optional<std::string> pngPath;
  // Shares the clip as the clip share sheet does: captions switched on
  // (speech recognition taken as allowed) and Save, which burns the
  // recognised speech in; a clip whose speech gives no captions is exported
  // without.
  bool captions = false;
};

struct CompanionClip {
  std::string path;
  double speechSeconds = 0;
  bool captioned = false;
};

// Fails with a clear error for unreadable audio, an engine or character that
// cannot be loaded, or a clip that cannot be written.
Result<CompanionClip> runCompanionClip(const CompanionClipOptions& options);

}  // namespace zorb::tools
