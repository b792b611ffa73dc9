// Reads one companion configuration record from the value of a dynamic
// config of the feature-flag client, all or nothing.
//
// The value must be a JSON object that JSON can carry: no non-finite number,
// no text that is not UTF-8, nesting at most `kMaxDepth` deep. Otherwise the
// reader logs, at error level, the messages' invalid-object prefix followed
// by the printed value, and yields none. A value that does not decode prints
// the messages' decoding prefix followed by the error (kind, coding path and
// description), logs the logging prefix followed by the same text, and
// yields none.
//
// Two sets of messages: a configuration read whole (AvatarConfig,
// AvatarConfigExtras) names its type in square brackets; a record read on
// its own (AvatarPrompt, ReturnerGeneratorConfig) names it in the
// invalid-object line only.
//
// The printed line is a diagnostic, so by default it goes to standard error
// like the log; standard output stays for what the user asked for.
//
// Threading: any thread; the sinks are called on the caller's thread.
//   auto prompt = readDynamicConfigRecord<AvatarPrompt>(config.value, DynamicConfigMessages::forRecord("AvatarPrompt"));
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "app/companions/config/diagnostic_sinks.h"
#include "platform/foundation/json_decoder.h"

namespace zorb::companions {

struct DynamicConfigMessages {
  std::string invalidObject;
  std::string decodingPrinted;
  std::string decodingLogged;

  // "[T] Invalid JSON object: ", "[T]  ❌ error decoding dynamic config: ",
  // "[T] Could not decode dynamic config: ".
  static DynamicConfigMessages forRemoteConfiguration(std::string_view typeName);
  // "Invalid T JSON object: ", "❌ error decoding dynamic config: ",
  // "Could not decode dynamic config: ".
  static DynamicConfigMessages forRecord(std::string_view typeName);
};

inline constexpr int kMaxDynamicConfigDepth = 64;

namespace detail {

// The value when it is an object JSON can carry; otherwise logs and gives none.
const nlohmann::json* checkedDynamicConfigValue(const nlohmann::json& value, const DynamicConfigMessages& messages,
                                                const DiagnosticSinks& sinks);
void reportDecodingFailure(const Error& error, const DynamicConfigMessages& messages, const DiagnosticSinks& sinks);

}  // namespace detail

template <class T>
std::optional<T> readDynamicConfigRecord(const nlohmann::json& value, const DynamicConfigMessages& messages,
                                         const DiagnosticSinks& sinks = {}) {
  const nlohmann::json* checked = detail::checkedDynamicConfigValue(value, messages, sinks);
  if (!checked) return std::nullopt;
  Result<T> record = foundation::JsonDecoder().decodeJson<T>(*checked);
  if (!record) {
    detail::reportDecodingFailure(record.error(), messages, sinks);
    return std::nullopt;
  }
  return std::move(*record);
}

}  // namespace zorb::companions
