// An optional value kept as JSON text, for stored preferences that hold
// text: `optionalJSONRawValue` writes it, `optionalFromJSONRawValue` reads
// it back.
//
// Writing: the JSON text of the optional ("null" when empty); "{}" when the
// value cannot be encoded. Reading: the text decoded as the wrapped type;
// text that is not JSON of that type, and "null", give nothing, so a stored
// empty optional reads as "no stored value" and the preference falls back
// to its default.
//
// Pure functions; any thread.
//
//   defaults.setString("lastModel", optionalJSONRawValue(std::optional<Model>(model)));
//   if (auto stored = optionalFromJSONRawValue<Model>(defaults.string("lastModel"))) use(**stored);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::appui {

template <class T>
std::string optionalJSONRawValue(const std::optional<T>& value) {
  auto text = foundation::JsonEncoder().encode(value);
  return text ? std::move(*text) : std::string("{}");
}

// Nothing when the text does not decode or holds null; otherwise the
// present optional.
template <class T>
std::optional<std::optional<T>> optionalFromJSONRawValue(std::string_view text) {
  auto decoded = foundation::JsonDecoder().decode<std::optional<T>>(text);
  if (!decoded || !*decoded) return std::nullopt;
  return std::optional<std::optional<T>>(std::move(*decoded));
}

}  // namespace zorb::appui
