// Reading and writing the models' JSON forms with the platform's JSON kit:
// the compact text form of a record or a list (`rawValue`), reading it back,
// and the steps every dynamic-config record takes from the feature-flag
// service's value dictionary to a decoded record.
//
// Pure functions; callable from any thread.
//
//   std::string text = rawTextOf(profile);              // "" when writing fails
//   auto back = recordFromRawValue<UserProfile>(text);   // none on any failure
//   auto menu = readDynamicConfig<NegativeFeedbackMenu>(value, kMenuConfig, log);
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/models/model_logger.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/json_encoder.h"

namespace zorb::models {

using Json = foundation::Json;

// A record's compact JSON text; the empty text when writing fails.
template <class T>
std::string rawTextOf(const T& value) {
  return foundation::JsonEncoder().encode(value).value_or(std::string());
}

// A list's JSON array text; "[]" when writing fails.
template <class T>
std::string listRawValueOf(const std::vector<T>& values) {
  return foundation::JsonEncoder().encode(values).value_or(std::string("[]"));
}

// A record (or list) read from its text form; none on any failure.
template <class T>
std::optional<T> recordFromRawValue(std::string_view text) {
  auto decoded = foundation::JsonDecoder().decode<T>(text);
  if (!decoded) return std::nullopt;
  return std::move(*decoded);
}

// Whether the platform's serialiser takes the value as a JSON object: an
// object whose numbers are all finite.
bool isValidJSONObject(const Json& value);

// The printed description of a dictionary or error value in a log line.
std::string describeJson(const Json& value);

// How one dynamic-config record reports its failures.
struct DynamicConfigReading {
  // Logged at level 2 with the dictionary when the value is not a JSON object,
  // e.g. "Invalid PresetsConfig JSON object: ".
  std::string_view invalidObjectPrefix;
  // Logged with the error when decoding fails; empty: decoding fails silently.
  std::string_view decodeFailurePrefix;
  int decodeFailureLevel = kLogWarning;
  // Whether a value that cannot be serialised is logged like a decoding
  // failure (otherwise it fails silently).
  bool logsSerializationFailure = false;
  foundation::KeyDecodingStrategy keys = foundation::KeyDecodingStrategy::kUseDefaultKeys;
};

// Serialises the dictionary, decodes a T with the reading's key strategy,
// and logs as the reading says. None on any failure, so the caller keeps its
// defaults; one bad value fails the whole record.
template <class T>
std::optional<T> readDynamicConfig(const Json& value, const DynamicConfigReading& how,
                                   const ModelLogger& log) {
  auto write = [&](int level, std::string_view prefix, const std::string& detail) {
    if (log && !prefix.empty()) log(level, std::string(prefix) + detail);
  };
  if (!isValidJSONObject(value)) {
    write(kLogError, how.invalidObjectPrefix, describeJson(value));
    return std::nullopt;
  }
  auto text = foundation::JsonEncoder().write(value);
  if (!text) {
    if (how.logsSerializationFailure) {
      write(how.decodeFailureLevel, how.decodeFailurePrefix, text.error().message());
    }
    return std::nullopt;
  }
  auto decoded = foundation::JsonDecoder({.keys = how.keys}).decode<T>(*text);
  if (!decoded) {
    write(how.decodeFailureLevel, how.decodeFailurePrefix, decoded.error().message());
    return std::nullopt;
  }
  return std::move(*decoded);
}

}  // namespace zorb::models
