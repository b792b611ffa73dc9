// The test bed's voice session: the voice-mode flags and a real voice
// session on the scripted sockets, made at its first use.
#include "app/shell/main/main_screen_fixture.h"

#include "app/voice/session/voice_manager.h"

namespace zorb::shell::testing {

// The caller's gates stand beside a single dynamic config, whose name is the one makeVoice() asks
// the flag client for.
foundation::Json MainScreenFixture::voiceFlags(foundation::Json gates) {
  return foundation::Json{
      {"feature_gates", gates},
      {"dynamic_configs",
       {{"voice_mode_config",
         {{"voiceUrl", "ws://voice.test/realtime"},
          {"voices", {{{"id", "v1"}, {"name", "Ara"}, {"description", "warm"}}, {{"id", "v2"}, {"name", "Rex"}, {"description", "plain"}}}},
          {"personalities", {{{"id", "assistant"}, {"title", "Assistant"}, {"prompt", "Help."}, {"isCustom", false}}}},
          {"allowCustomPrompt", true}}}}}};
}

voice::VoiceManager* MainScreenFixture::makeVoice() {
  // The fixture keeps ownership in voice and hands out a raw pointer, so a repeated call returns
  // the same session with its state.
  if (voice) return voice.get();
  voice::VoiceManager::Services s;
  s.log = [this](std::string_view line, telemetry::LogLevel) { voiceLines.emplace_back(line); };
  s.checkGate = [this](std::string_view g) { return flags.checkGate(std::string(g)); };
  s.voiceModeConfig = [this]() -> std::optional<foundation::Json> {
    // Dumping and parsing gives the session a document of its own, and an empty one becomes
    // nullopt: the session then sees no configuration instead of a blank one.
    auto value = foundation::Json::parse(flags.getDynamicConfig("voice_mode_config").value.dump());
    if (value.empty()) return std::nullopt;
    return value;
  };
  s.credentials = [] { return session::Credentials::authed({.sessionCookie = "cookie-1"}); };
  // This dereferences users at once, so users must be set before the first call, while store is
  // only touched when the lambdas below run.
  s.defaults = &users->settings().store();
  s.socketFactory = sockets.factory();
  s.makeAudioEngine = [this] { return std::make_unique<audio::AudioEngine>(loop, audio::VirtualAudioDevices{}); };
  s.audioSession = &audioSession;
  s.hasMainViewModel = true;
  s.selectedConversationID = [this] { return store->list().selectedConversation().conversationID; };
  s.selectedCompanionID = [this] { return store->list().selectedCompanionID().value(); };
  voice = std::make_unique<voice::VoiceManager>(loop, s);
  return voice.get();
}

}  // namespace zorb::shell::testing
