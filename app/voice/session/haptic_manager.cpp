/*
 * Builds the rising tap pattern and, when the device supports haptics, passes it to the recorder.
 */
#include "app/voice/session/haptic_manager.h"

#include "platform/ui/views/ui_thread.h"

#include <utility>

namespace zorb::voice {

HapticPattern tapSequence(int count) {
  HapticPattern pattern;
  for (int i = 1; i <= count; ++i) {
    // Counting from 1 keeps the first tap off time 0: it comes at 0.01 s with intensity 0.15, and
    // the eleventh at 0.11 s with 0.65.
    pattern.push_back({i * 0.01, 0.1f + 0.05f * static_cast<float>(i), 0.1f});
  }
  return pattern;
}

HapticManager::HapticManager(bool supportsHaptics, Recorder recorder, const Log& log)
    : hasEngine_(supportsHaptics), recorder_(std::move(recorder)) {
  if (!supportsHaptics && log) log("Device does not support haptics");
}

void HapticManager::playTapSequence(int count) {
  ZORB_ASSERT_UI_THREAD();
  if (!hasEngine_ || count < 1) return;
  running_ = true;
  // Runs inside the call, so engineRunning() is true while the recorder works.
  if (recorder_) recorder_(tapSequence(count));
  // The players finish at once here: the engine stops again.
  running_ = false;
}

}  // namespace zorb::voice
