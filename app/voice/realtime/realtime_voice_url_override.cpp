/*
 * Maps the environment's `env` name to one of the configured voice URLs. The overload taking an
 * environment reads its current voice values and passes them to the other, which does the
 * matching.
 */
#include "app/voice/realtime/realtime_voice_url_override.h"

namespace zorb::voice {

std::optional<std::string> realtimeVoiceURLOverride(const shell::ZorbEnvironmentValues::Voice& voice) {
  if (!voice.env) return std::nullopt;
  const std::string& env = *voice.env;
  // Matching is exact and case-sensitive, so "Staging" falls through to the end. A matched name
  // whose field is unset gives the same empty answer as an unknown name.
  if (env == "staging") return voice.staging;
  if (env == "devbox") return voice.devbox;
  if (env == "local") return voice.local;
  if (env == "ip") return voice.ip;
  if (env == "api") return voice.api;
  if (env == "eu") return voice.eu;
  if (env == "stt") return voice.stt;
  if (env == "max") return voice.max;
  if (env == "demo") return voice.demo;
  return std::nullopt;
}

std::optional<std::string> realtimeVoiceURLOverride(const shell::ZorbEnvironment& environment) {
  return realtimeVoiceURLOverride(environment.values.value().voice);
}

}  // namespace zorb::voice
