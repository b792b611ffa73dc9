/*
 * Brings recognizer input onto the main loop's thread and gives log lines a fallback destination.
 */
#include "app/voice/dictation/recognizer_support.h"

#include "app/telemetry/app_log.h"

namespace zorb::voice {

void logVoiceLine(const VoiceLog& log, std::string_view line, telemetry::LogLevel level) {
  if (log) {
    log(line, level);
  } else {
    telemetry::logMessage(line, level);
  }
}

runtime::Cancellable handleInputOnLoop(const runtime::PassthroughSubject<ZorbSpeechRecognizerInputEvent>& input,
                                       runtime::MainLoop& loop, const std::shared_ptr<std::atomic<bool>>& alive,
                                       std::function<void(const ZorbSpeechRecognizerInputEvent&)> handle) {
  std::weak_ptr<std::atomic<bool>> weak = alive;
  auto shared = std::make_shared<std::function<void(const ZorbSpeechRecognizerInputEvent&)>>(std::move(handle));
  return input.sink([&loop, weak, shared](const ZorbSpeechRecognizerInputEvent& event) {
    // The event is copied, since a posted task runs after the sender's reference has ended. The
    // token is checked when the task runs, not when it is queued, so events still waiting at
    // teardown are dropped.
    auto run = [weak, shared, event] {
      auto token = weak.lock();
      if (token && token->load()) (*shared)(event);
    };
    if (loop.isCurrent()) {
      run();
    } else {
      loop.async(std::move(run));
    }
  });
}

}  // namespace zorb::voice
