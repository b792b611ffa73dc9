// The voice scene: the voice-mode screen with its bar during a real voice
// conversation with the development backend's realtime voice peer, started
// in the program on loopback. It draws, in this order:
//   voice-connecting, voice-ready, voice-presets (an empty conversation with
//   the personality's presets), voice-reply-playing, voice-follow-ups
//   (after playback), voice-poor-connection (a stale ping),
//   voice-camera-bubble (the camera filming the test pattern and the sent
//   sentence), voice-object-box (the peer's box), voice-controls-muted,
//   voice-controls-deafened, voice-text-focused, voice-settings-assistant
//   (full height and medium detent: voice-settings-assistant-medium),
//   voice-settings-companion, voice-companion-call, voice-busy (closed with
//   1008, "Try again" shown) and voice-rate-limited (refused with 429).
//
//   zorb voice --png DIR         every state in the four looks into DIR
//   zorb --png FILE --screen voice-busy
//
// Runs on the program's main loop; the gallery runs it like every scene.
#pragma once

#include <filesystem>
#include <functional>
#include <span>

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

inline constexpr const char* kVoiceUsage = "usage: zorb voice --png DIR\n";

// `zorb voice ARGUMENTS`: the arguments after "voice"; the exit status (2
// for a usage error).
int runVoiceCommand(std::span<const char* const> arguments);

}  // namespace zorb::tools
