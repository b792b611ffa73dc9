#include "app/voice/dictation/zorb_speech_recognizer_error.h"

#include <string>

namespace zorb::voice {

std::string_view caseName(ZorbSpeechRecognizerError error) {
  switch (error) {
    case ZorbSpeechRecognizerError::invalidWebsocketURL:
      return "invalidWebsocketURL";
    case ZorbSpeechRecognizerError::failedToStartTheEngine:
      return "failedToStartTheEngine";
    case ZorbSpeechRecognizerError::audioEngineNotRunning:
      return "audioEngineNotRunning";
  }
  return "unknown";
}

Error toError(ZorbSpeechRecognizerError error) {
  return Error(kZorbSpeechRecognizerErrorDomain, std::string(caseName(error)), static_cast<int>(error));
}

std::optional<ZorbSpeechRecognizerError> zorbSpeechRecognizerError(const Error& error) {
  if (error.domain() != kZorbSpeechRecognizerErrorDomain) return std::nullopt;
  if (error.code() < 0 || error.code() > static_cast<int>(ZorbSpeechRecognizerError::audioEngineNotRunning)) {
    return std::nullopt;
  }
  return static_cast<ZorbSpeechRecognizerError>(error.code());
}

}  // namespace zorb::voice
