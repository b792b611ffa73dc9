// A small local feature-flag and experiment client: gates, dynamic configs
// and parameter stores read from a bootstrap JSON file (and an optional
// override file laid over it), plus a queue of logged events.
//
// Values file layout (both files):
//   {"feature_gates": {"name": true},
//    "dynamic_configs": {"name": {...}},
//    "param_stores": {"store": {"parameter": value}}}
// The override file replaces whole gates, configs and stores by name.
//
// Before `start` completes every gate is off, every config empty and every
// store answers its defaults. Queued events go to the flush sink on `flush`
// (or when the queue reaches its limit); with no sink they are dropped at the
// flush.
//
// Threading: every method may be called from any thread; completions run on
// the calling thread before the method returns.
// Ownership: the client owns its values and queue; the clock must outlive it.
// Code that reads a dynamic config's value includes dynamic_config.h.
// Example:
//   FeatureFlagClient client(RealClock::shared());
//   client.start(settings.clientKey, user, options, [](auto error) {});
//   if (client.checkGate("allow_authless")) { ... }
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/featureflags/parameter_store.h"
#include "platform/runtime/clock.h"

namespace zorb::featureflags {

struct FeatureFlagUser {
  std::optional<std::string> userID;
  std::optional<std::string> locale;
  std::map<std::string, std::string> custom;
};

struct FeatureFlagOptions {
  double initTimeoutSeconds = 3.0;
  bool enableAutoValueUpdate = false;
  std::string environment;  // empty: the default environment
  std::string bootstrapPath;  // empty: no bootstrap values
  std::string overridePath;   // empty: no overrides
  std::size_t maxQueuedEvents = 500;
};

// Where the current values came from (the raw values are the client's).
enum class ValueSource : int {
  uninitialized = 0,
  loading = 1,
  noValues = 2,
  network = 3,
  networkNotModified = 4,
  cache = 5,
  bootstrap = 6,
  invalidBootstrap = 7,
};
enum class ValueReason : int {
  recognized = 0,
  unrecognized = 1,
  sticky = 2,
  localOverride = 3,
  stableIDMismatch = 4,
};

struct ValuesDetails {
  ValueSource source = ValueSource::uninitialized;
  std::optional<ValueReason> reason;
  std::optional<std::int64_t> receivedAtMs;  // milliseconds since 1970
};

struct FeatureFlagEvent {
  std::string name;
  double value = 1;
  std::map<std::string, std::string> metadata;
  std::optional<std::string> userID;
  std::int64_t timeMs = 0;
};

// A dynamic config's name and value; see dynamic_config.h, which code reading
// the value includes.
struct DynamicConfig;

class FeatureFlagClient {
 public:
  using Completion = std::function<void(std::optional<std::string> error)>;
  using FlushSink = std::function<void(std::vector<FeatureFlagEvent>)>;

  explicit FeatureFlagClient(runtime::Clock& clock);
  ~FeatureFlagClient();

  // Loads the values for `user`; the completion gets an error text when the
  // key is missing or a values file cannot be read. Values that did load are
  // kept either way. A second start only reloads.
  void start(const std::string& clientKey, std::optional<FeatureFlagUser> user,
             FeatureFlagOptions options, Completion completion);
  // Switches the user and reloads the values.
  void updateUser(FeatureFlagUser user, Completion completion = nullptr);

  bool started() const;
  ValuesDetails details() const;
  std::optional<FeatureFlagUser> user() const;

  bool checkGate(const std::string& name) const;
  DynamicConfig getDynamicConfig(const std::string& name) const;
  ParameterStore getParameterStore(const std::string& name) const;

  void logEvent(const std::string& name, double value, std::map<std::string, std::string> metadata);
  void flush();
  std::vector<FeatureFlagEvent> queuedEvents() const;
  void setFlushSink(FlushSink sink);

 private:
  std::optional<std::string> loadLocked();
  std::vector<FeatureFlagEvent> takeQueueLocked();

  runtime::Clock& clock_;
  mutable std::mutex mutex_;
  bool started_ = false;
  std::string clientKey_;
  FeatureFlagOptions options_;
  std::optional<FeatureFlagUser> user_;
  // The loaded values (an empty object before any load); never null.
  std::unique_ptr<nlohmann::json> values_;
  ValuesDetails details_;
  std::vector<FeatureFlagEvent> queue_;
  FlushSink sink_;
};

}  // namespace zorb::featureflags
