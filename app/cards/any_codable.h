// AnyCodable: one JSON value of any kind, kept as it arrived and written
// back unchanged. Card payloads use it for free-form data such as a team's
// statistics.
//
// Decoding never fails: a string is text (also when it holds digits), a
// whole number that fits 64 bits an integer, any other number floating
// point, true/false boolean, objects and arrays element by element, and
// everything else null. Plain value; copies are deep.
//
//   AnyCodable v = d.require<AnyCodable>("stat");
//   if (const auto* n = std::get_if<std::int64_t>(&v.value)) ...
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/foundation/json_fwd.h"

namespace zorb::cards {

struct AnyCodable {
  using Object = std::map<std::string, AnyCodable>;
  using Array = std::vector<AnyCodable>;
  std::variant<std::nullptr_t, std::string, std::int64_t, double, bool, Object, Array> value = nullptr;

  static AnyCodable decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  // The same value read from a parsed JSON tree.
  static AnyCodable fromJson(const foundation::Json& json);
  foundation::Json toJson() const;
};

}  // namespace zorb::cards
