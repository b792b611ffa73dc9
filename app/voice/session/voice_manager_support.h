// What VoiceManager's sources share: short names of the realtime event
// types, the analytics trackers and values and the log levels, and the gate
// of object highlighting.
#pragma once

#include <string_view>

#include "app/telemetry/analytics_value.h"
#include "app/telemetry/log_level.h"
#include "app/voice/realtime/realtime_event.h"

namespace zorb::voice {

using EventType = RealtimeEvent::EventType;
using telemetry::AllowedTracker;
using telemetry::AnalyticsNull;
using telemetry::AnalyticsProperties;
using telemetry::LogLevel;

inline constexpr std::string_view kObjectsHighlightingGate = "voice_mode_objects_highlighting_enabled";

}  // namespace zorb::voice
