#include "api/backend/recording_context.h"

#include <utility>

#include "api/backend/recorded_event.h"

namespace zorb::backend::testing {

RecordedEvents::RecordedEvents(std::shared_ptr<std::vector<RecordedEvent>> events)
    : events_(std::move(events)) {}

std::size_t RecordedEvents::size() const { return events_->size(); }
bool RecordedEvents::empty() const { return events_->empty(); }
RecordedEvent& RecordedEvents::operator[](std::size_t index) const { return (*events_)[index]; }
RecordedEvent& RecordedEvents::front() const { return events_->front(); }
RecordedEvent& RecordedEvents::back() const { return events_->back(); }
RecordedEvent* RecordedEvents::begin() const { return events_->data(); }
RecordedEvent* RecordedEvents::end() const { return events_->data() + events_->size(); }

RecordingContext::RecordingContext() = default;
RecordingContext::~RecordingContext() = default;

void RecordingContext::logEvent(const std::string& name, const foundation::Json& properties,
                                const std::vector<EventDestination>& destinations) {
  std::lock_guard lock(mutex_);
  events_.push_back({name, properties, destinations});
}

std::optional<foundation::Json> RecordingContext::dynamicConfig(const std::string& name) {
  std::lock_guard lock(mutex_);
  auto it = configs.find(name);
  if (it == configs.end()) return std::nullopt;
  return it->second;
}

RecordedEvents RecordingContext::events() const {
  std::lock_guard lock(mutex_);
  return RecordedEvents(std::make_shared<std::vector<RecordedEvent>>(events_));
}

int RecordingContext::eventCount(const std::string& name) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& e : events_) n += e.name == name;
  return n;
}

std::optional<RecordedEvent> RecordingContext::event(const std::string& name) const {
  for (const auto& e : events()) {
    if (e.name == name) return e;
  }
  return std::nullopt;
}

}  // namespace zorb::backend::testing
