/*
 * Turns audio set-up failures into report texts, into general error values and back, and screens a
 * microphone format before use. The enum's index serves as the error code, so the order of the
 * cases is part of what toError and zorbSpeechError agree on.
 */
#include "app/voice/realtime/zorb_speech_error.h"

#include <string>

namespace zorb::voice {

std::string_view audioSetupErrorText(ZorbSpeechError error) {
  switch (error) {
    case ZorbSpeechError::inputFormatZeroSampleRate:
    case ZorbSpeechError::inputFormatZeroChannelCount: return "We encountered an error setting up your microphone";
    case ZorbSpeechError::failedToStartEngine: return "We encountered an error setting up audio device";
    case ZorbSpeechError::permissionDenied: return "Microphone permission required";
  }
  return "";
}

Error toError(ZorbSpeechError error) {
  return Error(kZorbSpeechErrorDomain, std::string(audioSetupErrorText(error)), static_cast<int>(error));
}

std::optional<ZorbSpeechError> zorbSpeechError(const Error& error) {
  // The range test must come before the cast: permissionDenied travels as code 3 and comes back,
  // while code 4 gives none. A fifth case would need the limit raised.
  if (error.domain() != kZorbSpeechErrorDomain || error.code() < 0 || error.code() > 3) return std::nullopt;
  return static_cast<ZorbSpeechError>(error.code());
}

std::optional<ZorbSpeechError> checkInputFormat(double sampleRate, std::uint32_t channelCount,
                                                std::string_view formatDescription, const ErrorLog& logError) {
  if (sampleRate != 0 && channelCount != 0) return std::nullopt;
  if (logError) logError("Incorrect inputFormat " + std::string(formatDescription));
  return ZorbSpeechError::inputFormatZeroSampleRate;
}

}  // namespace zorb::voice
