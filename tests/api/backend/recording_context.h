// A BackendContext that records every event, log line and status, with gates
// and dynamic configs set by the test.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/backend/backend_context.h"
#include "platform/foundation/json_document.h"

namespace zorb::backend::testing {

struct RecordedEvent {
  std::string name;
  foundation::Json properties;
  std::vector<EventDestination> destinations;
};

struct RecordedLine {
  std::string text;
  foundation::LogLevel level;
};

class RecordingContext : public BackendContext {
 public:
  void logEvent(const std::string& name, const foundation::Json& properties,
                const std::vector<EventDestination>& destinations) override {
    std::lock_guard lock(mutex_);
    events_.push_back({name, properties, destinations});
  }
  void logLine(std::string_view line, foundation::LogLevel level) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({std::string(line), level});
  }
  bool checkGate(const std::string& name) override {
    std::lock_guard lock(mutex_);
    auto it = gates.find(name);
    return it != gates.end() && it->second;
  }
  std::optional<foundation::Json> dynamicConfig(const std::string& name) override {
    std::lock_guard lock(mutex_);
    auto it = configs.find(name);
    if (it == configs.end()) return std::nullopt;
    return it->second;
  }
  std::optional<bool> isNetworkConnected() override {
    std::lock_guard lock(mutex_);
    return networkConnected;
  }
  void sendRecoverableAuthStatus(RecoverableAuthStatus status) override {
    std::lock_guard lock(mutex_);
    statuses_.push_back(status);
  }

  void setIsReachable() override {
    std::lock_guard lock(mutex_);
    ++reachableCalls_;
  }
  std::optional<std::string> currentSignInMethod() override {
    std::lock_guard lock(mutex_);
    return signInMethod;
  }

  int reachableCalls() const {
    std::lock_guard lock(mutex_);
    return reachableCalls_;
  }

  std::vector<RecordedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<RecordedLine> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<RecoverableAuthStatus> statuses() const {
    std::lock_guard lock(mutex_);
    return statuses_;
  }
  std::optional<RecordedEvent> event(const std::string& name) const {
    for (auto& e : events()) {
      if (e.name == name) return e;
    }
    return std::nullopt;
  }
  bool hasLine(const std::string& prefix) const {
    for (auto& l : lines()) {
      if (l.text.rfind(prefix, 0) == 0) return true;
    }
    return false;
  }

  // Set before calls start.
  std::map<std::string, bool> gates;
  std::map<std::string, foundation::Json> configs;
  std::optional<bool> networkConnected = true;
  std::optional<std::string> signInMethod;

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEvent> events_;
  std::vector<RecordedLine> lines_;
  std::vector<RecoverableAuthStatus> statuses_;
  int reachableCalls_ = 0;
};

}  // namespace zorb::backend::testing
