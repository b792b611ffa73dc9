// What the recognizers and the voice audio classes share: input events
// handled on the main loop, and log lines through an injected function or
// the app log.
//
// Free functions; see each for its thread.
//
//   subscription_ = handleInputOnLoop(input_, loop_, alive_, [this](const auto& e) { handleInputEvent(e); });
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string_view>

#include "app/telemetry/log_level.h"
#include "app/voice/dictation/zorb_speech_recognizer_type.h"
#include "platform/runtime/main_loop.h"

namespace zorb::voice {

using VoiceLog = std::function<void(std::string_view line, telemetry::LogLevel level)>;

// One log line through `log`, or the app log when it is empty. Any thread.
void logVoiceLine(const VoiceLog& log, std::string_view line, telemetry::LogLevel level);

// Subscribes `handle` to `input`: events sent on `loop`'s thread are handled
// at once, others are posted there; none is handled once `alive` is false
// or gone. The subscription ends with the returned handle.
runtime::Cancellable handleInputOnLoop(const runtime::PassthroughSubject<ZorbSpeechRecognizerInputEvent>& input,
                                       runtime::MainLoop& loop, const std::shared_ptr<std::atomic<bool>>& alive,
                                       std::function<void(const ZorbSpeechRecognizerInputEvent&)> handle);

}  // namespace zorb::voice
