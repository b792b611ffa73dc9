// Value equality and hashing of wire messages, the same for every message of
// the schema.
//
// Equality: two messages are equal when they are of the same type, every field
// is equal in declaration order, and their unknown fields are byte for byte the
// same (same content in another order counts as different). Explicit-presence
// fields (proto3 `optional`, message fields, oneof members) compare presence
// first, so a field set to its default differs from the field unset. Strings
// compare as text under Unicode canonical equivalence (a precomposed letter
// equals the base letter followed by the combining mark); bytes byte for byte;
// floating-point numbers by IEEE rules (NaN equals nothing, 0 equals -0);
// enumerations by number; lists in order; maps as sets of entries.
//
// Hashing visits the fields in the order and with the omissions of the binary
// encoding (field number, then value; strings in canonical form; map entries
// independent of order; nested messages hashed the same way) and finally the
// unknown-field bytes, so equal messages hash alike.
//
// Pure functions on const messages; safe from any thread.
//
//   zorb_api::ToolOverrides a, b;
//   b.set_web_search(false);
//   zorb::api::messagesEqual(a, b);   // false: unset differs from false
//   std::unordered_set<zorb_api::ToolOverrides, zorb::api::MessageHash, zorb::api::MessageEqual> seen;
#pragma once

#include <cstddef>
#include <cstdint>

#include <google/protobuf/message.h>

namespace zorb::api {

bool messagesEqual(const google::protobuf::Message& a, const google::protobuf::Message& b);

// A hash of the message's content; `seed` starts the hasher.
uint64_t messageHash(const google::protobuf::Message& message, uint64_t seed = 0);

struct MessageEqual {
  bool operator()(const google::protobuf::Message& a, const google::protobuf::Message& b) const {
    return messagesEqual(a, b);
  }
};

struct MessageHash {
  size_t operator()(const google::protobuf::Message& m) const {
    return static_cast<size_t>(messageHash(m));
  }
};

}  // namespace zorb::api
