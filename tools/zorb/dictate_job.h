// The app program's dictation job: a dictation into the app's empty
// composer, with the device's microphone playing a sound file, recognised
// on the device; prints the dictated text as the composer holds it.
//
//   zorb dictate hello.wav
//
// The job starts the app against the development backend on loopback,
// signs in with Google as a person would (account kDictationAccount; a
// stored signed-in session is used as it is), taps the composer's
// microphone, lets the file play with a second of silence after it, taps
// the microphone again and prints the composer's text once the dictation
// has ended. A file that is not readable sound, or a composer without a
// microphone (no recognizer for the language), ends it with status 1. Runs
// on the program's main loop; `done` receives the exit status.
#pragma once

#include "tools/zorb/app_run.h"

namespace zorb::tools {

inline constexpr const char* kDictationAccount = "dictation@example.com";

void startDictateJob(JobStart start, const DictateCommand& command);

}  // namespace zorb::tools
