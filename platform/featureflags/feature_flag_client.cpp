/*
 * Loads gates, configs and parameter stores from local JSON files into one value tree, answers
 * lookups from it, and queues logged events for a sink. `start` and `updateUser` rebuild the tree
 * through `loadLocked`, bootstrap first and overrides on top, and lookups copy their answers out.
 * One mutex guards the mutable state. Completions and the sink run after it is released, so they
 * may call back into the client without deadlocking.
 */
#include "platform/featureflags/feature_flag_client.h"

#include <fstream>
#include <sstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/featureflags/dynamic_config.h"

namespace zorb::featureflags {
namespace {

// Reads a values file; an error text when it is missing or not a JSON object.
std::optional<std::string> readValuesFile(const std::string& path, nlohmann::json& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open values file " + path;
  std::stringstream buffer;
  buffer << in.rdbuf();
  // With exceptions off, a syntax error gives a discarded value instead of a throw, so it has to
  // be tested before use.
  auto parsed = nlohmann::json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !parsed.is_object()) return "malformed values file " + path;
  out = std::move(parsed);
  return std::nullopt;
}

// Lays `over` onto `base` one section entry at a time.
void overlay(nlohmann::json& base, const nlohmann::json& over) {
  for (const char* section : {"feature_gates", "dynamic_configs", "param_stores"}) {
    auto it = over.find(section);
    if (it == over.end() || !it->is_object()) continue;
    auto& target = base[section];
    if (!target.is_object()) target = nlohmann::json::object();
    // Entries are replaced, not merged: a base config {"x": 1, "y": 2} overlaid with {"x": 3}
    // under the same name ends as {"x": 3}, without `y`. Names found only in `base` stay.
    for (const auto& [key, value] : it->items()) target[key] = value;
  }
}

}  // namespace

FeatureFlagClient::FeatureFlagClient(runtime::Clock& clock)
    : clock_(clock), values_(std::make_unique<nlohmann::json>(nlohmann::json::object())) {}

FeatureFlagClient::~FeatureFlagClient() = default;

void FeatureFlagClient::start(const std::string& clientKey, std::optional<FeatureFlagUser> user,
                              FeatureFlagOptions options, Completion completion) {
  std::optional<std::string> error;
  {
    std::lock_guard lock(mutex_);
    clientKey_ = clientKey;
    user_ = std::move(user);
    options_ = std::move(options);
    started_ = true;
    error = clientKey_.empty() ? std::optional<std::string>("missing client key") : loadLocked();
    // An empty key skips the files and also clears whatever an earlier start had loaded.
    if (clientKey_.empty()) {
      *values_ = nlohmann::json::object();
      details_ = {ValueSource::noValues, std::nullopt, std::nullopt};
    }
  }
  if (completion) completion(error);
}

void FeatureFlagClient::updateUser(FeatureFlagUser user, Completion completion) {
  std::optional<std::string> error;
  {
    std::lock_guard lock(mutex_);
    user_ = std::move(user);
    // The user is stored even before the start, but `start` later replaces it with its own
    // argument, including an absent one.
    if (!started_) {
      error = "client not started";
    } else if (!clientKey_.empty()) {
      error = loadLocked();
    }
  }
  if (completion) completion(error);
}

// The caller must hold `mutex_`. Values are built from an empty object and then swapped in whole,
// so nothing from an earlier load survives, even when a file fails to read this time.
std::optional<std::string> FeatureFlagClient::loadLocked() {
  nlohmann::json values = nlohmann::json::object();
  ValuesDetails details{ValueSource::noValues, std::nullopt, std::nullopt};
  std::optional<std::string> error;
  if (!options_.bootstrapPath.empty()) {
    nlohmann::json boot;
    error = readValuesFile(options_.bootstrapPath, boot);
    if (error) {
      details.source = ValueSource::invalidBootstrap;
    } else {
      overlay(values, boot);
      details.source = ValueSource::bootstrap;
      details.reason = ValueReason::recognized;
    }
  }
  if (!options_.overridePath.empty()) {
    nlohmann::json over;
    auto overrideError = readValuesFile(options_.overridePath, over);
    if (overrideError) {
      // The bootstrap error wins when both files fail; the completion receives a single text.
      if (!error) error = overrideError;
    } else {
      overlay(values, over);
      // Only the reason changes here. With no bootstrap path and a readable override, the details
      // read `noValues` with `localOverride`.
      details.reason = ValueReason::localOverride;
    }
  }
  // Stamped when at least one file loaded, since both successful branches set the reason;
  // otherwise the time stays absent.
  if (details.source == ValueSource::bootstrap || details.reason) {
    details.receivedAtMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                               clock_.wallNow().time_since_epoch()).count();
  }
  *values_ = std::move(values);
  details_ = details;
  return error;
}

bool FeatureFlagClient::started() const {
  std::lock_guard lock(mutex_);
  return started_;
}

ValuesDetails FeatureFlagClient::details() const {
  std::lock_guard lock(mutex_);
  return details_;
}

std::optional<FeatureFlagUser> FeatureFlagClient::user() const {
  std::lock_guard lock(mutex_);
  return user_;
}

bool FeatureFlagClient::checkGate(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto gates = values_->find("feature_gates");
  if (gates == values_->end() || !gates->is_object()) return false;
  auto it = gates->find(name);
  // Only a JSON `true` opens a gate: a stored 1 or "true" reads as off, like an unknown name.
  return it != gates->end() && it->is_boolean() && it->get<bool>();
}

DynamicConfig FeatureFlagClient::getDynamicConfig(const std::string& name) const {
  std::lock_guard lock(mutex_);
  DynamicConfig config{name, nlohmann::json::object()};
  auto configs = values_->find("dynamic_configs");
  if (configs != values_->end() && configs->is_object()) {
    auto it = configs->find(name);
    if (it != configs->end()) config.value = *it;
  }
  return config;
}

ParameterStore FeatureFlagClient::getParameterStore(const std::string& name) const {
  std::lock_guard lock(mutex_);
  auto stores = values_->find("param_stores");
  if (stores != values_->end() && stores->is_object()) {
    auto it = stores->find(name);
    // The store gets its own copy of the entry, so a later reload does not change stores already
    // handed out.
    if (it != stores->end()) return ParameterStore(name, *it);
  }
  return ParameterStore(name, nlohmann::json::object());
}

void FeatureFlagClient::logEvent(const std::string& name, double value,
                                 std::map<std::string, std::string> metadata) {
  std::vector<FeatureFlagEvent> full;
  FlushSink sink;
  {
    std::lock_guard lock(mutex_);
    FeatureFlagEvent event{name, value, std::move(metadata),
                           user_ ? user_->userID : std::nullopt,
                           std::chrono::duration_cast<std::chrono::milliseconds>(
                               clock_.wallNow().time_since_epoch()).count()};
    queue_.push_back(std::move(event));
    // The event that reaches the limit triggers the flush and is part of it: with a limit of 500,
    // the 500th event sends all 500. A limit of 0 or 1 sends every event at once.
    if (queue_.size() < options_.maxQueuedEvents) return;
    full = takeQueueLocked();
    sink = sink_;
  }
  if (sink) sink(std::move(full));
}

void FeatureFlagClient::flush() {
  std::vector<FeatureFlagEvent> events;
  FlushSink sink;
  {
    std::lock_guard lock(mutex_);
    events = takeQueueLocked();
    sink = sink_;
  }
  if (sink && !events.empty()) sink(std::move(events));
}

std::vector<FeatureFlagEvent> FeatureFlagClient::takeQueueLocked() {
  std::vector<FeatureFlagEvent> out;
  // The caller must hold `mutex_`. Swapping with an empty vector takes the events and clears the
  // queue in one step, so no event is handed out twice.
  out.swap(queue_);
  return out;
}

std::vector<FeatureFlagEvent> FeatureFlagClient::queuedEvents() const {
  std::lock_guard lock(mutex_);
  return queue_;
}

void FeatureFlagClient::setFlushSink(FlushSink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

}  // namespace zorb::featureflags
