// How each type is read from and written to JSON: the customisation points
// of the JSON coding kit and the rules for the built-in types.
//
// A type takes part in one of these ways (first match wins):
//   1. std::optional<T>: null reads as no value, no value writes null.
//   2. a record with `static T decode(const Decoder&)` and/or
//      `void encode(Encoder&) const` members;
//   3. an enumeration with a RawEnum<T> table of text or integer raw values:
//      read by exact, case-sensitive raw value (another value is
//      data-corrupted), written as its raw value;
//   4. a JsonCoding<T> specialisation with static `T decode(const Decoder&)`
//      and `void encode(Encoder&, const T&)`: the built-ins below, and types
//      the record's own header does not own.
//
// Example (enumeration):
//   enum class Sender { kUser, kZorb };
//   template <> struct zorb::foundation::RawEnum<Sender> {
//     static constexpr std::pair<Sender, std::string_view> kValues[] = {
//         {Sender::kUser, "user"}, {Sender::kZorb, ""}};
//   };
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/foundation/base64.h"
#include "platform/foundation/date.h"
#include "platform/foundation/decimal.h"
#include "platform/foundation/decoder.h"
#include "platform/foundation/encoder.h"
#include "platform/foundation/json_text.h"

namespace zorb::foundation {

// Specialise with `static constexpr std::pair<T, std::string_view> kValues[]`
// (text raw values) or `std::pair<T, std::int64_t>` (integer raw values).
template <class T>
struct RawEnum;

// Specialise with `static T decode(const Decoder&)` and
// `static void encode(Encoder&, const T&)`.
template <class T>
struct JsonCoding;

// The raw value type of an enumeration with a RawEnum table.
template <class T>
using RawValueType = std::remove_cvref_t<decltype(RawEnum<T>::kValues[0].second)>;

// The raw value of an enumeration with a RawEnum table.
template <class T>
RawValueType<T> rawValueOf(T value) {
  for (const auto& [v, raw] : RawEnum<T>::kValues) {
    if (v == value) return raw;
  }
  return {};
}

// The enumeration value of an exact raw value, if any.
template <class T>
std::optional<T> fromRawValue(const RawValueType<T>& raw) {
  for (const auto& [v, value] : RawEnum<T>::kValues) {
    if (value == raw) return v;
  }
  return std::nullopt;
}

namespace detail {

template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

template <class T>
concept HasMemberDecode = requires(const Decoder& d) {
  { T::decode(d) } -> std::convertible_to<T>;
};
template <class T>
concept HasMemberEncode = requires(const T& value, Encoder& e) { value.encode(e); };
template <class T>
concept HasRawEnum = requires { RawEnum<T>::kValues; };

template <class T>
T decodeValue(const Decoder& decoder) {
  if constexpr (kIsOptional<T>) {
    if (decoder.failed() || decoder.isNull()) return std::nullopt;
    return decodeValue<typename T::value_type>(decoder);
  } else if constexpr (HasMemberDecode<T>) {
    if (decoder.failed()) return T{};
    return T::decode(decoder);
  } else if constexpr (HasRawEnum<T>) {
    if (decoder.failed()) return T{};
    using Raw = RawValueType<T>;
    std::optional<T> v;
    if constexpr (std::is_integral_v<Raw>) {
      const auto raw = decodeValue<std::int64_t>(decoder);
      if (decoder.failed()) return T{};
      if (std::in_range<Raw>(raw)) v = fromRawValue<T>(static_cast<Raw>(raw));
    } else {
      const auto raw = decodeValue<std::string>(decoder);
      if (decoder.failed()) return T{};
      v = fromRawValue<T>(raw);
    }
    if (v) return *v;
    decoder.fail(CodingErrorKind::kDataCorrupted,
                 "Cannot initialize enumeration from invalid raw value " + printedJson(decoder.json()) + ".");
    return T{};
  } else {
    if (decoder.failed()) return T{};
    return JsonCoding<T>::decode(decoder);
  }
}

template <class T>
void encodeValue(Encoder& encoder, const T& value) {
  if constexpr (kIsOptional<T>) {
    if (value) {
      encodeValue(encoder, *value);
    } else {
      encoder.encodeNull();
    }
  } else if constexpr (HasMemberEncode<T>) {
    value.encode(encoder);
  } else if constexpr (HasRawEnum<T>) {
    if constexpr (std::is_integral_v<RawValueType<T>>) {
      encoder.json() = rawValueOf(value);
    } else {
      encoder.json() = std::string(rawValueOf(value));
    }
  } else {
    JsonCoding<T>::encode(encoder, value);
  }
}

void failNumberRange(const Decoder& decoder, std::string_view type);
std::optional<double> decodeNumber(const Decoder& decoder, std::string_view type);
void encodeDouble(Encoder& encoder, double value);

}  // namespace detail

// ---- built-in types ----

template <>
struct JsonCoding<bool> {
  static bool decode(const Decoder& d) {
    if (!d.json().is_boolean()) {
      d.failTypeMismatch("Bool");
      return false;
    }
    return d.json().get<bool>();
  }
  static void encode(Encoder& e, bool v) { e.json() = v; }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
struct JsonCoding<T> {
  static T decode(const Decoder& d) {
    const Json& j = d.json();
    if (j.is_number_integer() && !j.is_number_unsigned()) {
      const auto v = j.get<std::int64_t>();
      if (std::in_range<T>(v)) return static_cast<T>(v);
    } else if (j.is_number_unsigned()) {
      const auto v = j.get<std::uint64_t>();
      if (std::in_range<T>(v)) return static_cast<T>(v);
    } else if (j.is_number_float()) {
      // An integral double (1.0, 1e3) in range is accepted.
      const double v = j.get<double>();
      if (std::isfinite(v) && std::trunc(v) == v && v >= static_cast<double>(std::numeric_limits<T>::min()) &&
          v < static_cast<double>(std::numeric_limits<T>::max()) + 1.0) {
        return static_cast<T>(v);
      }
    } else {
      d.failTypeMismatch("an integer");
      return T{};
    }
    detail::failNumberRange(d, "integer");
    return T{};
  }
  static void encode(Encoder& e, T v) { e.json() = v; }
};

template <>
struct JsonCoding<double> {
  static double decode(const Decoder& d) { return detail::decodeNumber(d, "Double").value_or(0.0); }
  static void encode(Encoder& e, double v) { detail::encodeDouble(e, v); }
};

template <>
struct JsonCoding<float> {
  static float decode(const Decoder& d) {
    const std::optional<double> v = detail::decodeNumber(d, "Float");
    if (!v) return 0.0f;
    if (std::abs(*v) > static_cast<double>(std::numeric_limits<float>::max())) {
      detail::failNumberRange(d, "Float");
      return 0.0f;
    }
    return static_cast<float>(*v);
  }
  static void encode(Encoder& e, float v) { detail::encodeDouble(e, static_cast<double>(v)); }
};

template <>
struct JsonCoding<std::string> {
  static std::string decode(const Decoder& d) {
    if (!d.json().is_string()) {
      d.failTypeMismatch("String");
      return {};
    }
    return d.json().get<std::string>();
  }
  static void encode(Encoder& e, const std::string& v) { e.json() = v; }
};

// Any JSON value as it stands, null included.
template <>
struct JsonCoding<Json> {
  static Json decode(const Decoder& d) { return d.json(); }
  static void encode(Encoder& e, const Json& v) { e.json() = v; }
};

// Dates in the form the run's DateCoding names.
template <>
struct JsonCoding<Date> {
  static Date decode(const Decoder& d);
  static void encode(Encoder& e, Date v);
};

// A JSON number, keeping its text.
template <>
struct JsonCoding<Decimal> {
  static Decimal decode(const Decoder& d);
  static void encode(Encoder& e, const Decimal& v);
};

// Bytes as base64 text.
template <>
struct JsonCoding<Data> {
  static Data decode(const Decoder& d);
  static void encode(Encoder& e, const Data& v) { e.json() = base64Encode(v); }
};

template <class T>
struct JsonCoding<std::vector<T>> {
  static std::vector<T> decode(const Decoder& d) {
    UnkeyedDecoder u(d);
    return u.template rest<T>();
  }
  static void encode(Encoder& e, const std::vector<T>& values) {
    UnkeyedEncoder u(e);
    for (const T& v : values) u.append(v);
  }
};

// Objects with arbitrary keys; keys are taken as they stand (no key conversion).
template <class T>
struct JsonCoding<std::map<std::string, T>> {
  static std::map<std::string, T> decode(const Decoder& d) {
    std::map<std::string, T> out;
    if (!d.json().is_object()) {
      d.failTypeMismatch("a dictionary (object)");
      return out;
    }
    for (const auto& [k, v] : d.json().template get_ref<const Json::object_t&>()) {
      out.emplace(k, detail::decodeValue<T>(Decoder(v, d.state(), detail::childPath(d.path(), k, k))));
      if (d.failed()) break;
    }
    return out;
  }
  static void encode(Encoder& e, const std::map<std::string, T>& values) {
    Json object = Json::object();
    for (const auto& [k, v] : values) {
      Json out;
      Encoder child(out, e.state(), detail::childPath(e.path(), k, k));
      detail::encodeValue(child, v);
      object[k] = std::move(out);
    }
    e.json() = std::move(object);
  }
};

}  // namespace zorb::foundation
