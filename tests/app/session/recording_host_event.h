// One event the session tests' RecordingHost recorded. A test that reads an
// event's name or properties includes this header; model_fixture.h only
// declares the type, so that tests which never look at an event parse no
// JSON library.
#pragma once

#include <string>

#include "app/session/model_fixture.h"
#include "platform/foundation/json_document.h"

namespace zorb::session::testing {

struct RecordingHost::Event {
  std::string name;
  foundation::Json properties;
};

}  // namespace zorb::session::testing
