// The conversation store's test bed: a store on a virtual-time main loop
// with recording services (log lines and analytics events).
#pragma once

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/chat/conversations_manager.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/main_loop.h"

namespace zorb::chat::testing {

struct LoggedLine {
  std::string text;
  telemetry::LogLevel level;
};

struct LoggedEvent {
  std::string name;
  std::optional<telemetry::AnalyticsProperties> properties;
  telemetry::Trackers trackers;
};

// Records what the store logs and records; the gates it reads are in `gates`.
struct RecordingServices {
  std::vector<LoggedLine> lines;
  std::vector<LoggedEvent> events;
  std::map<std::string, bool> gates;

  ChatStoreServices make() {
    ChatStoreServices s;
    s.log = [this](std::string_view line, telemetry::LogLevel level) { lines.push_back({std::string(line), level}); };
    s.logEvent = [this](const std::string& name, std::optional<double>,
                        const std::optional<telemetry::AnalyticsProperties>& properties,
                        const telemetry::Trackers& trackers) { events.push_back({name, properties, trackers}); };
    s.checkGate = [this](const std::string& gate) { return gates.contains(gate) && gates[gate]; };
    return s;
  }

  bool logged(std::string_view text) const {
    return std::any_of(lines.begin(), lines.end(), [&](const LoggedLine& l) { return l.text == text; });
  }
  bool loggedContaining(std::string_view part) const {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const LoggedLine& l) { return l.text.find(part) != std::string::npos; });
  }
  std::size_t eventCount(std::string_view name) const {
    return static_cast<std::size_t>(
        std::count_if(events.begin(), events.end(), [&](const LoggedEvent& e) { return e.name == name; }));
  }
};

// A store without a session: requests to the server fail at once.
inline BackendProvider noSession() {
  return [] { return std::shared_ptr<backend::ZorbBackendProtocol>(); };
}

inline runtime::Clock::WallTime testWallStart() {
  return runtime::Clock::WallTime(std::chrono::seconds(1'800'000'000));
}

// A conversation as the server lists it: its server id and creation time.
inline models::Conversation savedConversation(const std::string& serverID, models::Date created) {
  models::Conversation::Fields fields;
  fields.conversationID = serverID;
  fields.createTime = created;
  return models::Conversation(fields, {}, created);
}

class StoreFixture {
 public:
  StoreFixture() : clock(testWallStart()), loop(clock), store(ConversationsManager::create(loop, noSession(), services.make())) {}

  RecordingServices services;
  runtime::VirtualClock clock;
  runtime::MainLoop loop;
  std::shared_ptr<ConversationsManager> store;
};

// Collects every value a publisher sends while the collector lives.
template <class T>
class Collected {
 public:
  explicit Collected(const runtime::Publisher<T>& publisher)
      : subscription_(publisher.sink([this](const T& v) { values.push_back(v); })) {}
  std::vector<T> values;

 private:
  runtime::Cancellable subscription_;
};

}  // namespace zorb::chat::testing
