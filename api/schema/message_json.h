// JSON form of wire messages, through the protocol-buffer runtime's JSON
// mapping.
//
// Writing uses the JSON names (lowerCamelCase, "responseId"), writes a field
// only when the binary form would (explicit-presence fields whenever set, also
// at their default), enumerations by value name or, when unrecognised, by
// number, 64-bit integers as quoted decimals, bytes as base64 and
// google.protobuf.Struct as a plain object. Unknown fields have no JSON form
// and are left out.
//
// Reading accepts both the JSON name and the proto name of a field. It
// rejects malformed JSON, a value of the wrong type, an object that sets two
// members of one oneof, and, by default, a key that names no field: such a
// key has no place to be kept, so accepting it would silently drop data.
// `JsonReadOptions::ignoreUnknownKeys` lets a caller accept and drop them.
// On failure the target keeps its value.
//
// Pure functions; safe from any thread on distinct messages.
//
//   auto json = zorb::api::toJson(request);   // {"imageGenerationCount":0}
//   auto back = zorb::api::fromJson<zorb_api::AddResponseRequest>(*json);
#pragma once

#include <string>
#include <string_view>

#include <google/protobuf/message.h>

#include "platform/runtime/result.h"

namespace zorb::api {

// The error domain of failed JSON reading and writing.
inline constexpr std::string_view kJsonErrorDomain = "json";

struct JsonReadOptions {
  bool ignoreUnknownKeys = false;
};

Result<std::string> toJson(const google::protobuf::Message& message);

// Reads `json` as a fresh message of `into`'s type and assigns it on success.
Result<void> messageFromJson(std::string_view json, google::protobuf::Message& into,
                             JsonReadOptions options = {});

template <class M>
Result<M> fromJson(std::string_view json, JsonReadOptions options = {}) {
  M message;
  if (auto r = messageFromJson(json, message, options); !r) return r.error();
  return message;
}

}  // namespace zorb::api
