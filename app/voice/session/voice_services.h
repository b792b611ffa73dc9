// VoiceServices: what a voice session borrows from the app: its log and
// analytics sinks, feature gates and dynamic configuration, credentials and
// environment, the user's stored settings, the main view model's
// selections and voice-mode hooks, the factories of sockets, audio engines
// and companion objects, and the app's signals (reachability, feature-flag
// updates). Every member may be left empty; the comment at each says what
// an empty one means.
//
// Threading: every function is called on the main loop. Ownership: the
// session copies the functions and borrows the pointers, which must outlive
// it.
//
//   VoiceServices s;
//   s.socketFactory = sockets.factory();
//   VoiceManager voice(loop, std::move(s));
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/models/voice_mode_config.h"
#include "app/models/zorb_card.h"
#include "app/session/credentials.h"
#include "app/session/zorb_environment.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/voice/realtime/voice_mode_entry_point.h"
#include "app/voice/session/haptic_manager.h"
#include "app/voice/session/voice_companions.h"
#include "platform/activities/activity_center.h"
#include "platform/audio/audio_engine.h"
#include "platform/audio/audio_session.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/user_defaults.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/publisher.h"
#include "platform/runtime/result.h"
#include "platform/websocket/web_socket.h"

namespace zorb::voice {

struct VoiceServices {
  // One app log line; the app log when empty.
  std::function<void(std::string_view line, telemetry::LogLevel level)> log;
  // One analytics event; dropped when empty.
  std::function<void(const std::string& name, const std::optional<telemetry::AnalyticsProperties>& properties,
                     const telemetry::Trackers& trackers)>
      logEvent;
  // Feature gates by name (off when empty) and the dynamic config
  // "voice_mode_config" (none: the empty configuration).
  std::function<bool(std::string_view gate)> checkGate;
  std::function<std::optional<foundation::Json>()> voiceModeConfig;
  // The session model's current credentials.
  std::function<std::optional<session::Credentials>()> credentials;
  const shell::ZorbEnvironment* environment = nullptr;
  // The user's stored settings (voiceSpeed, voiceModeSelectedVoice,
  // enableAdvancedListening, objectsHighlightingEnabled, voicePersonalityID).
  foundation::UserDefaults* defaults = nullptr;
  // The user's custom personalities and full name.
  std::function<std::vector<models::VoicePersonality>()> customPersonalities;
  std::function<std::string()> userFullName;
  // The main view model: whether one exists, its selected companion and
  // the conversation store's selected conversation id.
  bool hasMainViewModel = false;
  std::function<std::optional<std::string>()> selectedCompanionID;
  std::function<std::optional<std::string>()> selectedConversationID;
  // Closes voice mode (the server's "timeout").
  std::function<void()> closeAudioMode;
  // Ends and begins voice again after a media reset.
  std::function<void()> finishVoiceConversation;
  std::function<void(std::optional<VoiceModeEntryPoint> entryPoint, std::string source)> beginAudioConversation;
  // Makes the realtime sockets and the audio engines.
  websocket::WebSocketFactory socketFactory;
  std::function<std::unique_ptr<audio::AudioEngine>()> makeAudioEngine;
  audio::AudioSession* audioSession = nullptr;
  // The app's bundled resources (the companions' music tracks), where the
  // speech synthesizer finds what it plays by name.
  std::filesystem::path bundleDirectory;
  const activities::ActivityCenter* activityCenter = nullptr;
  // Answer cards from their JSON.
  std::function<Result<models::ZorbCard>(const std::string& json)> parseCard;
  // Haptics: supported, and where patterns go.
  bool supportsHaptics = true;
  HapticManager::Recorder hapticRecorder;
  // The local hour (0-23) now; the system's local time when empty.
  std::function<int()> localHour;
  // Reachability.
  const runtime::CurrentValueSubject<bool>* networkConnected = nullptr;
  // Builds the companion objects (none: companions never get built).
  std::function<std::unique_ptr<VoiceCompanions>()> makeCompanions;
  // The app's feature-flags-updated signal.
  std::optional<runtime::Publisher<std::monostate>> featureFlagsUpdated;
};

}  // namespace zorb::voice
