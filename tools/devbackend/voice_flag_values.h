// The voice features' feature-flag values of the development setup, in the
// flag client's values-file layout: the voice-mode configuration
// ("voice_mode_config": three voices, three personalities of which the
// second, "Calm", has presets, custom personalities allowed, voice mode on,
// reconnecting with the conversation's id, and the realtime socket's
// address), the composer's dictation ("speech_recognition_enabled"), and
// voice mode's presets, smart listening, camera and object highlighting.
//
// Threading: any thread.
//
//   auto values = developmentFlagValues(web.baseURL());
//   addVoiceFlagValues(values, web.webSocketURL("/realtime"));
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace zorb::devbackend {

// The voice-mode configuration with `voiceURL` as its realtime socket.
nlohmann::json voiceModeConfig(const std::string& voiceURL);

// Adds the voice gates and the voice-mode configuration that `values` does
// not name yet.
void addVoiceFlagValues(nlohmann::json& values, const std::string& voiceURL);

}  // namespace zorb::devbackend
