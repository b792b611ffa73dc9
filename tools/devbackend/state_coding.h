// The pieces the development backend's state file is made of: messages as
// base64 of their wire bytes, read back with a check that they decode.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/devbackend/anon_user_registry.h"

namespace zorb::devbackend {

template <class Message>
std::string savedMessage(const Message& message) {
  return base64Encode(message.SerializeAsString());
}

// The message `value` holds, or nothing when it is not a string of base64
// whose bytes decode as one.
template <class Message>
std::optional<Message> restoredMessage(const nlohmann::json& value) {
  if (!value.is_string()) return std::nullopt;
  auto bytes = base64Decode(value.get<std::string>());
  Message message;
  if (!bytes || !message.ParseFromString(*bytes)) return std::nullopt;
  return message;
}

}  // namespace zorb::devbackend
