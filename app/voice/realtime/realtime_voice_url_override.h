// realtimeVoiceURLOverride: the realtime voice URL that the developer
// environment names, which then replaces the voice session's default one.
//
// `values.voice.env` selects a field of the voice endpoints by its name
// ("staging", "devbox", "local", "ip", "api", "eu", "stt", "max", "demo") and
// that field is the answer (which may itself be absent); no `env`, "prod" or
// any other value answers none. Reading has no side effect; any thread.
//
//   if (auto url = realtimeVoiceURLOverride(environment)) voiceUrl = *url;
#pragma once

#include <optional>
#include <string>

#include "app/session/zorb_environment.h"

namespace zorb::voice {

std::optional<std::string> realtimeVoiceURLOverride(const shell::ZorbEnvironment& environment);
std::optional<std::string> realtimeVoiceURLOverride(const shell::ZorbEnvironmentValues::Voice& voice);

}  // namespace zorb::voice
