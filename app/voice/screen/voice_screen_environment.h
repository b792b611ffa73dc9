// VoiceScreenEnvironment: what the voice-mode screen and its pieces read of
// the app around them, in one bag per group of callers: the voice session
// and the services every screen uses (gates, analytics, the log, the
// year) at the top, then
//   - `mainScreen`: the main screen's layers and starting or closing voice,
//   - `companions`: the selected companion, the characters and their calls,
//   - `composer`: the chat's composer and the selected conversation,
//   - `toolbar`: the toolbar the input bars sit in and its pieces,
//   - `user`: the user's stored settings and choices,
//   - `system`: permission flows, haptics and Live Activities,
//   - `shared`: what the voice screens share among themselves.
// The main screen and the toolbar live above the voice layer, so the app
// fills these members with its real objects; tests and the app program fill
// them with small real stand-ins. An empty function reads as off, none or
// nothing.
//
// Lives on the main loop. Shared by the screens through a shared pointer;
// the voice session and the subjects it points at must outlive it.
//
//   auto env = std::make_shared<VoiceScreenEnvironment>();
//   env->voiceManager = &voice;
//   env->mainScreen.isVoicePresented = &voicePresented;
//   Node screen = VoiceContentView(isMessagesEmpty, env);
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/voice/screen/voice_companion_services.h"
#include "app/voice/screen/voice_composer_services.h"
#include "app/voice/screen/voice_main_screen_services.h"
#include "app/voice/screen/voice_screen_shared.h"
#include "app/voice/screen/voice_system_services.h"
#include "app/voice/screen/voice_toolbar_services.h"
#include "app/voice/screen/voice_user_settings.h"

namespace zorb::voice {

class VoiceManager;

struct VoiceScreenEnvironment {
  VoiceManager* voiceManager = nullptr;
  std::function<bool(std::string_view gate)> checkGate;
  std::function<void(const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                     const telemetry::Trackers& trackers)>
      logEvent;
  // The app log.
  std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  // The current Gregorian year; the system's when empty.
  std::function<int()> currentYear;

  VoiceMainScreenServices mainScreen;
  VoiceCompanionServices companions;
  VoiceComposerServices composer;
  VoiceToolbarServices toolbar;
  VoiceUserSettings user;
  VoiceSystemServices system;
  VoiceScreenShared shared;

  bool gate(std::string_view name) const { return checkGate && checkGate(name); }
  void event(const std::string& name, std::optional<telemetry::AnalyticsProperties> properties = std::nullopt) const {
    if (logEvent) logEvent(name, properties, telemetry::allTrackers());
  }
};

}  // namespace zorb::voice
