/*
 * Maps JSON trees to the AnyCodable variant and back by walking both recursively. Decoding hands
 * the decoder's tree to fromJson, which picks an alternative by the JSON kind; encoding assigns
 * the result of toJson to the encoder's tree.
 */
#include "app/cards/any_codable.h"

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "platform/foundation/json_coding.h"

namespace zorb::cards {

AnyCodable AnyCodable::fromJson(const foundation::Json& json) {
  AnyCodable out;
  if (json.is_string()) {
    out.value = json.get<std::string>();
  } else if (json.is_number_integer()) {
    // is_number_integer() is true for unsigned numbers too, so the range is tested before the
    // signed read: 9223372036854775807 stays an integer, while 9223372036854775808 becomes a
    // double instead of wrapping negative.
    if (json.is_number_unsigned() && json.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
      out.value = json.get<double>();
    } else {
      out.value = json.get<std::int64_t>();
    }
  } else if (json.is_number()) {
    out.value = json.get<double>();
  } else if (json.is_boolean()) {
    out.value = json.get<bool>();
  } else if (json.is_object()) {
    Object object;
    for (const auto& [key, member] : json.items()) object[key] = fromJson(member);
    out.value = std::move(object);
  } else if (json.is_array()) {
    Array array;
    for (const auto& element : json) array.push_back(fromJson(element));
    out.value = std::move(array);
  }
  // JSON null matches no branch and leaves the variant at its nullptr default.
  return out;
}

foundation::Json AnyCodable::toJson() const {
  return std::visit(
      [](const auto& v) -> foundation::Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Object>) {
          // Started as an explicit object because a default Json is null, so an empty map would
          // otherwise be written as null and not as {}. The array branch does the same for [].
          foundation::Json object = foundation::Json::object();
          for (const auto& [key, member] : v) object[key] = member.toJson();
          return object;
        } else if constexpr (std::is_same_v<T, Array>) {
          foundation::Json array = foundation::Json::array();
          for (const auto& element : v) array.push_back(element.toJson());
          return array;
        } else {
          return foundation::Json(v);
        }
      },
      value);
}

AnyCodable AnyCodable::decode(const foundation::Decoder& decoder) { return fromJson(decoder.json()); }

void AnyCodable::encode(foundation::Encoder& encoder) const {
  // A floating-point value JSON cannot hold fails the run like any other.
  if (const double* d = std::get_if<double>(&value); d && !std::isfinite(*d)) {
    encoder.fail(foundation::CodingErrorKind::kInvalidValue, "Invalid value type");
    return;
  }
  encoder.json() = toJson();
}

}  // namespace zorb::cards
