// ZorbSpeechRecognizerError: why dictation could not run: the own
// speech-to-text socket's URL does not parse, or the capture engine did not
// start or does not report itself running.
//
// Plain value; any thread.
//
//   output.send(ZorbSpeechRecognizerOutputEvent::failed(toError(ZorbSpeechRecognizerError::invalidWebsocketURL)));
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::voice {

enum class ZorbSpeechRecognizerError : std::uint8_t {
  invalidWebsocketURL,
  failedToStartTheEngine,
  audioEngineNotRunning,
};

inline constexpr const char* kZorbSpeechRecognizerErrorDomain = "ZorbSpeechRecognizerError";

std::string_view caseName(ZorbSpeechRecognizerError error);
// Domain "ZorbSpeechRecognizerError", the case's index as code, the case's
// name as message.
Error toError(ZorbSpeechRecognizerError error);
std::optional<ZorbSpeechRecognizerError> zorbSpeechRecognizerError(const Error& error);

}  // namespace zorb::voice
