// Binary coding and the debug description of wire messages.
//
// `decodeMessage` reads the protocol-buffer wire form. Malformed input
// (truncated data, a length past the end of the input, text that is not valid
// UTF-8, nesting deeper than the runtime's limit, a nested message that fails)
// gives an error and leaves the target untouched; it never crashes. Fields the
// schema does not know are kept as unknown fields and written back by
// `encodeMessage` after the known ones.
//
// `debugDescription` names the message type only, never a field value, so a
// message (credentials, tokens, passwords) can be logged without leaking
// content. Tools that need the fields use protobuf's text format directly.
//
// Pure functions; safe from any thread on distinct messages.
//
//   auto chunk = zorb::api::decode<zorb_api::AddResponseResponse>(bytes);
//   if (!chunk) log(chunk.error().describe());
#pragma once

#include <string>
#include <string_view>

#include <google/protobuf/message.h>

#include "platform/runtime/result.h"

namespace zorb::api {

// The error domain of failed binary decoding.
inline constexpr std::string_view kWireErrorDomain = "wire";

// Decodes `bytes` as a fresh message of `into`'s type and assigns it to `into`
// on success; on failure `into` keeps its value.
Result<void> decodeMessage(std::string_view bytes, google::protobuf::Message& into);

template <class M>
Result<M> decode(std::string_view bytes) {
  M message;
  if (auto r = decodeMessage(bytes, message); !r) return r.error();
  return message;
}

// The binary form: known fields in field-number order, then unknown fields.
std::string encodeMessage(const google::protobuf::Message& message);

// "ZorbApp." and the generated type name: package in UpperCamelCase, an
// underscore, the message name with nested names joined by dots
// ("ZorbApp.ZorbApi_UiLayout", "ZorbApp.AuthMgmt_CreateSessionRequest.Credentials").
std::string debugDescription(const google::protobuf::Message& message);

// The generated type name alone ("ZorbApi_AddResponseResponse").
std::string generatedTypeName(const google::protobuf::Descriptor& descriptor);

}  // namespace zorb::api
