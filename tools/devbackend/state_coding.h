// The pieces the development backend's state file is made of: messages as
// base64 of their wire bytes, read back with a check that they decode.
#pragma once

#include <cstdint>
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

// The counter `value` holds, or nothing when it is not an integer or lies
// above `limit`. Counters count up from what they read: one read near the
// end of its type would overflow a few ids later.
inline std::optional<std::int64_t> restoredCounter(const nlohmann::json& value, std::int64_t limit) {
  if (value.is_number_unsigned()) {
    const auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(limit)) return std::nullopt;
    return static_cast<std::int64_t>(n);
  }
  if (!value.is_number_integer()) return std::nullopt;
  const auto n = value.get<std::int64_t>();
  if (n > limit) return std::nullopt;
  return n;
}

// The largest id number a state file may hold (ids are read back up to
// nine digits): the counter of ids stays well inside an int.
constexpr std::int64_t kIdNumberLimit = 1'000'000'000;
// The largest change count a state file may hold.
constexpr std::int64_t kChangeLimit = std::int64_t{1} << 53;

}  // namespace zorb::devbackend
