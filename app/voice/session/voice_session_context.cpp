/*
 * Answers the session pieces' common questions through the functions and pointers in `services_`,
 * checking that each is set before using it and falling back to a default. Dates and event stamps
 * come from the loop's clock, the same one the session's latencies are measured on.
 */
#include "app/voice/session/voice_session_context.h"

#include <utility>

#include <nlohmann/json.hpp>

#include "app/telemetry/app_log.h"

namespace zorb::voice {

VoiceSessionContext::VoiceSessionContext(runtime::MainLoop& loop, VoiceServices services)
    : loop_(loop), services_(std::move(services)) {}

void VoiceSessionContext::log(std::string_view line, LogLevel level) const {
  if (services_.log) {
    services_.log(line, level);
  } else {
    telemetry::logMessage(line, level);
  }
}

void VoiceSessionContext::logEvent(const std::string& name, std::optional<AnalyticsProperties> properties,
                                   const telemetry::Trackers& trackers) const {
  if (services_.logEvent) services_.logEvent(name, properties, trackers);
}

bool VoiceSessionContext::gate(std::string_view name) const {
  // The first test keeps an empty function from being called, which would throw
  // `std::bad_function_call`.
  return services_.checkGate && services_.checkGate(name);
}

bool VoiceSessionContext::boolSetting(std::string_view key) const {
  return services_.defaults && services_.defaults->boolValue(key);
}

models::VoiceModeConfig VoiceSessionContext::loadConfig() const {
  std::optional<models::VoiceModeConfig> config;
  if (services_.voiceModeConfig) {
    if (auto value = services_.voiceModeConfig()) {
      // The parser's integer levels are cast straight to `LogLevel`, so both numberings have to
      // agree.
      config = models::VoiceModeConfig::fromDynamicConfig(*value, [this](int level, std::string_view line) {
        log(line, static_cast<LogLevel>(level));
      });
    }
  }
  return config.value_or(models::VoiceModeConfig{});
}

std::optional<std::string> VoiceSessionContext::selectedCompanion() const {
  // With no main view model the id function is not called, even if it is set.
  if (!services_.hasMainViewModel || !services_.selectedCompanionID) return std::nullopt;
  return services_.selectedCompanionID();
}

bool VoiceSessionContext::isCompanionSelected() const {
  auto id = selectedCompanion();
  // "none" is a stored id like the others, so having a value is not enough.
  return id && *id != "none";
}

foundation::Date VoiceSessionContext::now() const { return foundation::Date::now(loop_.clock()); }

RealtimeEvent VoiceSessionContext::makeEvent(EventType type) const { return RealtimeEvent::create(type, loop_.clock()); }

}  // namespace zorb::voice
