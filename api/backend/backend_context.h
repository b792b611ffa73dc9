// BackendContext: what the backend reads and tells the rest of the app while
// it runs calls: analytics events, log lines, feature gates and dynamic
// configs, the network monitor's state, and the session's recoverable status.
//
// The app passes an implementation over its analytics logger, feature-flag
// client, main view model and session model; tests pass a recording one. The
// backend reads every value at the moment of use and caches nothing.
//
// Threading: every method may be called from any thread (calls run on the
// tasks of their callers); implementations synchronise themselves.
//
//   class AppBackendContext : public backend::BackendContext { ... };
//   auto backend = std::make_shared<ZorbBackend>(config, std::make_shared<AppBackendContext>());
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/json_fwd.h"
#include "platform/foundation/log_level.h"

namespace zorb::backend {

// Where an analytics event goes: product analytics, the feature-flag
// service, telemetry.
enum class EventDestination { mixpanel, statsig, chronosphere };

// The user's settings a media-post listing carries: kids mode, the
// adult-content switch and the user's birth year when known.
struct MediaSettings {
  bool kidsMode = false;
  bool adultContent = false;
  std::optional<std::int64_t> birthYear;
};

// Session states a failed call can reveal.
enum class RecoverableAuthStatus { unconfirmedEmail, deletedUser };

class BackendContext {
 public:
  virtual ~BackendContext() = default;

  // Records one analytics event (no value) with its properties; JSON null
  // values are explicit null properties.
  virtual void logEvent(const std::string& name, const foundation::Json& properties,
                        const std::vector<EventDestination>& destinations) = 0;

  // Writes one app log line.
  virtual void logLine(std::string_view line, foundation::LogLevel level) = 0;

  virtual bool checkGate(const std::string& name) = 0;

  // The dynamic config's value; none when the config is unknown.
  virtual std::optional<foundation::Json> dynamicConfig(const std::string& name) = 0;

  // The network monitor's current state; none while there is no monitor.
  virtual std::optional<bool> isNetworkConnected() = 0;

  // Sends a recoverable status on the session model.
  virtual void sendRecoverableAuthStatus(RecoverableAuthStatus status) = 0;

  // A stream message arrived: the session model clears a "disconnected"
  // status (on the main thread, not awaited).
  virtual void setIsReachable() = 0;

  // The sign-in method of the session model's current credentials when they
  // are signed-in ones; none when they are anonymous, when there are none, or
  // when there is no session model yet.
  virtual std::optional<std::string> currentSignInMethod() { return std::nullopt; }

  // The user manager's media settings, read when a listing is built; none
  // while there is no user manager.
  virtual std::optional<MediaSettings> mediaSettings() { return std::nullopt; }
};

}  // namespace zorb::backend
