// The voice scene: the assembled app in voice mode, reached as a person
// does (signed in with Google, the composer's voice toggle), talking with the
// development backend's realtime voice peer on loopback. It draws, in this
// order:
//   voice-bar-text-chat (the composer before), voice-connecting,
//   voice-ready, the settings sheet at its medium height
//   (voice-settings-assistant-medium) and at full height
//   (voice-settings-assistant), voice-presets (the Calm personality picked
//   there, with autoplay of follow-ups switched off), voice-text-focused,
//   voice-reply-playing, voice-follow-ups,
//   voice-poor-connection (the peer's stale ping), voice-camera-bubble (the
//   camera filming a still frame), voice-object-box (the peer's box, once
//   the reply has ended),
//   voice-bar-controls-on (camera on, microphone off), voice-controls-muted,
//   voice-controls-deafened, voice-busy (the peer closing with 1008) and
//   voice-rate-limited (the peer refusing with 429).
//
//   zorb voice --png DIR         every state in the four looks into DIR
//   zorb screens --png FILE --screen voice-busy
//
// Runs on the program's main loop; the gallery runs it like every scene.
#pragma once

#include <filesystem>
#include <functional>

#include "platform/runtime/main_loop.h"
#include "tools/zorb/scene.h"

namespace zorb::ui {
class FreeTypeTextMeasurer;
}

namespace zorb::tools {

ScreenScene voiceScene();

// `zorb voice --png DIR`: the voice scene's states in the four looks of the
// gallery, one file "STATE-LOOK.png" each, printed as they are written;
// `done` gets the exit status.
void startVoicePngJob(runtime::MainLoop& loop, const foundation::AppHome& home, const ui::FreeTypeTextMeasurer& fonts,
                      std::filesystem::path directory, std::function<void(int status)> done);

// Runs startVoicePngJob on a main loop of its own; the exit status.
int runVoiceScreens(const foundation::AppHome& home, const std::filesystem::path& directory);

}  // namespace zorb::tools
