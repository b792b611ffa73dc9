// The app program's voice job: one spoken (or typed) turn of a realtime voice
// conversation in the app's voice mode.
//
//   zorb voice --input SPEECH.wav --output REPLY.wav
//   zorb voice --text "What is a fox?" --output REPLY.wav
//   ... --backend http://127.0.0.1:PORT [--voice-url ws://127.0.0.1:WEB/realtime]
//        that backend, and its realtime socket (ws://HOST:PORT/realtime
//        unless --voice-url names it)
//
// Without --backend the app runs against the development backend and its
// realtime voice peer on loopback. The job starts the app with the device's
// microphone playing SPEECH.wav and its loudspeaker recording to REPLY.wav,
// signs in with Google as a person would (account kVoiceAccount; a stored
// signed-in session is used as it is), taps the composer's voice toggle,
// types the text into the voice bar's field and sends it, and prints:
//   "you: <transcript>"        what the server heard (or the typed text)
//   "reply: <text>"            the reply once it has played
//   "latency: server <s>, client <s>"   when the server reported one
//   "conversation: <id>"
//   "audio: <file>"            what the loudspeaker played (WAV)
//   "camera: <n> frames"       with --camera: the frames the camera took;
//                              voice mode's camera button turns it on once
//                              connected and off once the reply has played
// It ends once the reply has played. A lost connection (the server closed
// it, it broke, or the server left the session unanswered) ends it at once
// with the reason, as do servers at capacity (busy) and a rate limit; no
// reply within a minute ends it too; each with status 1. Runs on the
// program's main loop; `done` receives the exit status.
#pragma once

#include "tools/zorb/app_run.h"

namespace zorb::tools {

// The Google account the job signs in with.
inline constexpr const char* kVoiceAccount = "voice.caller@example.com";

void startVoiceJob(JobStart start, const VoiceCommand& command);

}  // namespace zorb::tools
