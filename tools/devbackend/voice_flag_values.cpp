#include "tools/devbackend/voice_flag_values.h"

namespace zorb::devbackend {

nlohmann::json voiceModeConfig(const std::string& voiceURL) {
  nlohmann::json config = nlohmann::json::parse(R"({
    "voices": [{"id": "1", "name": "Ember", "description": "Warm and bright"},
               {"id": "2", "name": "Flint", "description": "Calm and low"},
               {"id": "3", "name": "Sol", "description": "Clear"}],
    "personalities": [
      {"id": "storyteller", "title": "Storyteller", "prompt": "Tell stories", "icon": "book.closed"},
      {"id": "calm", "title": "Calm", "prompt": "Be calm", "icon": "moon",
       "presets": [{"systemIcon": "sparkles", "title": "Surprise me", "prompt": "Tell me something surprising"},
                   {"systemIcon": "globe", "title": "Practise Spanish", "prompt": "Help me practise Spanish"},
                   {"title": "Plan my day", "prompt": "Help me plan my day"}]},
      {"id": "coach", "title": "Coach", "prompt": "Push me", "icon": "star"}],
    "allowCustomPrompt": true,
    "enableVoiceMode": true,
    "reconnectWithConversationId": true
  })");
  config["voiceUrl"] = voiceURL;
  return config;
}

void addVoiceFlagValues(nlohmann::json& values, const std::string& voiceURL) {
  nlohmann::json& gates = values["feature_gates"];
  if (!gates.is_object()) gates = nlohmann::json::object();
  for (const char* gate : {"speech_recognition_enabled", "voice_mode_suggestions_enabled", "ios_advanced_listening",
                           "ios_camera_ui_improvements_enabled", "voice_mode_objects_highlighting_enabled"}) {
    if (!gates.contains(gate)) gates[gate] = true;
  }
  nlohmann::json& configs = values["dynamic_configs"];
  if (!configs.is_object()) configs = nlohmann::json::object();
  if (!configs.contains("voice_mode_config")) configs["voice_mode_config"] = voiceModeConfig(voiceURL);
}

}  // namespace zorb::devbackend
