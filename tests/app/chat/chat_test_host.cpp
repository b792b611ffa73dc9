/*
 * Keeps the events a chat view model reports and answers questions about them by name. Recording
 * and querying take the same mutex, and queries return copies or counts, so a test never holds a
 * reference into a vector that can still grow.
 */
#include "app/chat/chat_test_host.h"

#include "app/chat/recording_chat_host_event.h"

namespace zorb::chat::testing {

RecordingChatHost::RecordingChatHost() = default;
RecordingChatHost::~RecordingChatHost() = default;

void RecordingChatHost::logEvent(const std::string& name, const foundation::Json& properties,
                                 const telemetry::Trackers& trackers) {
  std::lock_guard lock(mutex);
  events.push_back({name, properties, trackers});
}

std::optional<foundation::Json> RecordingChatHost::parameter(const std::string& store, const std::string& key) {
  // Store "a" with key "b" is looked up as "a.b", so tests fill the map under the joined name.
  auto it = parameters.find(store + "." + key);
  if (it == parameters.end()) return std::nullopt;
  return it->second;
}

std::vector<RecordingChatHost::Event> RecordingChatHost::eventsNamed(const std::string& name) {
  std::lock_guard lock(mutex);
  std::vector<Event> out;
  for (const auto& e : events) {
    if (e.name == name) out.push_back(e);
  }
  return out;
}

std::size_t RecordingChatHost::countNamed(const std::string& name) {
  std::lock_guard lock(mutex);
  std::size_t count = 0;
  for (const auto& e : events) {
    if (e.name == name) ++count;
  }
  return count;
}

}  // namespace zorb::chat::testing
