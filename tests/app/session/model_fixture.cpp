#include "app/session/model_fixture.h"

#include "app/session/recording_host_event.h"

namespace zorb::session::testing {

RecordingHost::RecordingHost() = default;
RecordingHost::~RecordingHost() = default;

void RecordingHost::logEvent(const std::string& name, const foundation::Json& properties) {
  events.push_back({name, properties});
}

std::vector<const RecordingHost::Event*> RecordingHost::eventsNamed(const std::string& name) const {
  std::vector<const Event*> out;
  for (const auto& e : events) {
    if (e.name == name) out.push_back(&e);
  }
  return out;
}

}  // namespace zorb::session::testing
