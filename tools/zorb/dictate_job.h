// The app program's dictation job: a dictation into an empty composer, with
// the virtual microphone playing a sound file, recognised on the device; the
// dictated text once the file has played.
//
// Runs on virtual time, so a minute of speech takes only as long as its
// recognition. Diagnostic lines go to standard error.
//
//   auto text = runDictation("hello.wav");
#pragma once

#include <string>

#include "platform/runtime/result.h"

namespace zorb::tools {

// Fails when the file is not readable sound or nothing could be recognised
// (no recognizer for the model).
Result<std::string> runDictation(const std::string& wavPath);

}  // namespace zorb::tools
