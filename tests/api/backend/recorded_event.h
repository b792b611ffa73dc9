// One event a RecordingContext recorded: its name, its properties and where
// it was sent. A test that reads events includes this header; the context's
// own header only declares the type, so that tests which never look at an
// event parse no JSON library.
#pragma once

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

}  // namespace zorb::backend::testing
