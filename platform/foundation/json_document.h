// JsonDocument: a parsed JSON text, as an ordered nlohmann tree plus the
// original text of the numbers a double would not carry exactly.
//
// Objects keep the order of their keys as written. parseJson never throws:
// malformed text (or nesting deeper than kMaxJsonDepth) gives a
// data-corrupted CodingError naming the parser's message. A document is a
// plain value; a const one may be read from several threads.
//
// Example:
//   Result<JsonDocument> doc = parseJson(R"({"price": 0.10})");
//   doc->value["price"];                // 0.1 as a double
//   doc->numberLexeme("/price");        // "0.10"
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/foundation/json_fwd.h"
#include "platform/runtime/result.h"

namespace zorb::foundation {

inline constexpr int kMaxJsonDepth = 512;

struct JsonDocument {
  Json value;
  // JSON pointer ("/items/0/price") -> number text, for floating-point numbers
  // whose text differs from the shortest text of their double.
  std::unordered_map<std::string, std::string> numberLexemes;

  std::optional<std::string_view> numberLexeme(const std::string& pointer) const {
    auto it = numberLexemes.find(pointer);
    if (it == numberLexemes.end()) return std::nullopt;
    return it->second;
  }
};

Result<JsonDocument> parseJson(std::string_view text);

// Appends one JSON pointer reference token ("~" and "/" escaped).
void appendJsonPointerToken(std::string& pointer, std::string_view token);

}  // namespace zorb::foundation
