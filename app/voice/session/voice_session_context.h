// VoiceSessionContext: what every piece of a voice session shares: the
// loop, the app's services, the session's subjects (status, switches,
// message channels), and the log, analytics, gates, clock and event stamps
// over them. Conversation text never goes to the log through it; events
// that carry text name their trackers.
//
// Threading: main loop only. Ownership: `VoiceManager` owns one and makes
// it before its pieces, which borrow it. `alive()` turns false when the
// manager starts going away, so that work posted to the loop by a piece is
// dropped once the pieces are gone.
//
//   context.logEvent("voice_mode_muted");
//   loop.async([this, alive = context.alive()] { if (*alive) ...; });
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/models/voice_mode_config.h"
#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/voice/realtime/realtime_event.h"
#include "app/voice/session/voice_message_channels.h"
#include "app/voice/session/voice_services.h"
#include "app/voice/session/voice_session_status.h"
#include "app/voice/session/voice_switches.h"
#include "platform/foundation/date.h"
#include "platform/runtime/main_loop.h"

namespace zorb::voice {

using EventType = RealtimeEvent::EventType;
using telemetry::AllowedTracker;
using telemetry::AnalyticsNull;
using telemetry::AnalyticsProperties;
using telemetry::LogLevel;

inline constexpr std::string_view kObjectsHighlightingGate = "voice_mode_objects_highlighting_enabled";

class VoiceSessionContext {
 public:
  VoiceSessionContext(runtime::MainLoop& loop, VoiceServices services);
  VoiceSessionContext(const VoiceSessionContext&) = delete;
  VoiceSessionContext& operator=(const VoiceSessionContext&) = delete;

  runtime::MainLoop& loop() const { return loop_; }
  const VoiceServices& services() const { return services_; }
  // The user's stored settings; none without a store.
  foundation::UserDefaults* defaults() const { return services_.defaults; }
  VoiceSessionStatus& status() { return status_; }
  VoiceSwitches& switches() { return switches_; }
  VoiceMessageChannels& channels() { return channels_; }
  const std::shared_ptr<bool>& alive() const { return alive_; }
  void endLife() { *alive_ = false; }

  // One log line (the app log without a sink) and one analytics event.
  void log(std::string_view line, LogLevel level) const;
  void logEvent(const std::string& name, std::optional<AnalyticsProperties> properties = std::nullopt,
                const telemetry::Trackers& trackers = telemetry::allTrackers()) const;
  bool gate(std::string_view name) const;
  // A stored boolean setting; false without a store.
  bool boolSetting(std::string_view key) const;
  // The dynamic voice-mode configuration; the empty one when none is set.
  models::VoiceModeConfig loadConfig() const;
  // The main view model's selected companion (none without one), and
  // whether it is a real one (not "none").
  std::optional<std::string> selectedCompanion() const;
  bool isCompanionSelected() const;
  foundation::Date now() const;
  RealtimeEvent makeEvent(EventType type) const;

 private:
  runtime::MainLoop& loop_;
  VoiceServices services_;
  VoiceSessionStatus status_;
  VoiceSwitches switches_;
  VoiceMessageChannels channels_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace zorb::voice
