// A BackendContext that records every event, log line and status, with gates
// and dynamic configs set by the test.
//
// The recorded events are read through recorded_event.h, which a test that
// looks at an event's name or properties includes; a test that sets configs
// builds them with json_document.h. This header names JSON only by
// declaration.
#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "api/backend/backend_context.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::backend::testing {

struct RecordedEvent;

struct RecordedLine {
  std::string text;
  foundation::LogLevel level;
};

// A copy of the events recorded so far, in the order logged, taken by
// RecordingContext::events(). Copies of one snapshot share its list; the
// context's own record is never touched through it.
class RecordedEvents {
 public:
  explicit RecordedEvents(std::shared_ptr<std::vector<RecordedEvent>> events);

  std::size_t size() const;
  bool empty() const;
  RecordedEvent& operator[](std::size_t index) const;
  RecordedEvent& front() const;
  RecordedEvent& back() const;
  RecordedEvent* begin() const;
  RecordedEvent* end() const;

 private:
  std::shared_ptr<std::vector<RecordedEvent>> events_;
};

class RecordingContext : public BackendContext {
 public:
  RecordingContext();
  ~RecordingContext() override;

  void logEvent(const std::string& name, const foundation::Json& properties,
                const std::vector<EventDestination>& destinations) override;
  void logLine(std::string_view line, foundation::LogLevel level) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({std::string(line), level});
  }
  bool checkGate(const std::string& name) override {
    std::lock_guard lock(mutex_);
    auto it = gates.find(name);
    return it != gates.end() && it->second;
  }
  std::optional<foundation::Json> dynamicConfig(const std::string& name) override;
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

  RecordedEvents events() const;
  // How many events named `name` were recorded.
  int eventCount(const std::string& name) const;
  std::vector<RecordedLine> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<RecoverableAuthStatus> statuses() const {
    std::lock_guard lock(mutex_);
    return statuses_;
  }
  // The first event named `name`, if any.
  std::optional<RecordedEvent> event(const std::string& name) const;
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
