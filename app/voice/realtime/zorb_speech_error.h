// ZorbSpeechError: why setting up audio capture failed. Four cases without
// payloads, equatable and hashable; each has the text the voice session puts
// in its end report as "audio_setup_error".
//
// `checkInputFormat` is the check every microphone set-up runs on the input
// format: a sample rate or a channel count of 0 is `inputFormatZeroSampleRate`
// (a zero channel count too), after the log line "Incorrect inputFormat " + the
// format's description at the error level.
//
// Plain values; any thread.
//
//   if (auto failure = checkInputFormat(48000, 0, "<0 ch, 48000 Hz>", log)) return *failure;
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/runtime/result.h"

namespace zorb::voice {

enum class ZorbSpeechError : std::uint8_t {
  inputFormatZeroSampleRate,
  inputFormatZeroChannelCount,
  failedToStartEngine,
  permissionDenied,
};

inline constexpr const char* kZorbSpeechErrorDomain = "ZorbSpeechError";

// The end report's text for the error.
std::string_view audioSetupErrorText(ZorbSpeechError error);
// As an error value: domain "ZorbSpeechError", the case's index as code.
Error toError(ZorbSpeechError error);
// The case of an error value made by toError, if it is one.
std::optional<ZorbSpeechError> zorbSpeechError(const Error& error);

using ErrorLog = std::function<void(std::string_view line)>;
std::optional<ZorbSpeechError> checkInputFormat(double sampleRate, std::uint32_t channelCount,
                                                std::string_view formatDescription, const ErrorLog& logError);

}  // namespace zorb::voice
