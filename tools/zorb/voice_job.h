// The app program's voice job: one spoken (or typed) turn of a realtime voice
// conversation, the way the app's voice mode runs it.
//
//   zorb --voice --input SPEECH.wav --output REPLY.wav
//   zorb --voice --text "What is a fox?" --output REPLY.wav
//   ... --backend http://127.0.0.1:PORT [--voice-url ws://127.0.0.1:WEB/realtime]
//        that backend, and its realtime socket (ws://HOST:PORT/realtime
//        unless --voice-url names it)
//
// Without --backend a development backend with its realtime voice peer runs
// in the program on loopback. The job points the voice-mode configuration's
// `voiceUrl` at the peer through the feature-flag client's override file,
// signs in as the chat job does, starts a voice session, plays SPEECH.wav
// into the (virtual) microphone or sends the typed text, and prints:
//   "you: <transcript>"        what the server heard (or the typed text)
//   "reply: <text>"            the reply once it has played
//   "latency: server <s>, client <s>"   when the server reported one
//   "conversation: <id>"
//   "audio: <file>"            what the loudspeaker played (WAV)
//   "camera: <n> frames"       with --camera: the frames the camera took;
//                              the camera is turned on once connected and
//                              off once the reply has played
// It ends once the reply has played. Servers at capacity (busy), a rate
// limit or no reply within a minute end it with status 1. Runs on the
// program's main loop; `done` receives the exit status.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/foundation/app_home.h"
#include "platform/runtime/main_loop.h"
#include "tools/zorb/command_line.h"

namespace zorb::tools {

struct VoiceJobOptions {
  std::optional<BackendOrigin> backend;
  std::optional<std::string> voiceUrl;
  std::optional<std::string> inputWav;
  std::optional<std::string> text;
  std::string outputWav;
  // "pattern" or a folder of images: the camera is on while the reply comes.
  std::optional<std::string> camera;
};

void startVoiceJob(runtime::MainLoop& loop, const foundation::AppHome& home, VoiceJobOptions options,
                   std::function<void(int status)> done);

}  // namespace zorb::tools
