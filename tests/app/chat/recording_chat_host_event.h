// One event the chat tests' RecordingChatHost recorded. A test that reads an
// event's name, properties or trackers includes this header; chat_test_host.h
// only declares the type, so that tests which never look at an event parse no
// JSON library.
#pragma once

#include <string>

#include "app/chat/chat_test_host.h"
#include "platform/foundation/json_document.h"

namespace zorb::chat::testing {

struct RecordingChatHost::Event {
  std::string name;
  foundation::Json properties;
  telemetry::Trackers trackers;
};

}  // namespace zorb::chat::testing
