#include "app/companions/characters/heartbeat_haptic.h"

#include <chrono>
#include <utility>

namespace zorb::companions {

// Beat i starts at i × 0.8 s: with count 3 the strong taps fall at 0, 0.8 and 1.6 s and the soft
// ones at 0.15, 0.95 and 1.75 s, all before the stop at 2.4 s.
voice::HapticPattern heartbeatPattern(int count) {
  voice::HapticPattern pattern;
  for (int i = 0; i < count; ++i) {
    double t = i * 0.8;
    pattern.push_back({t, 0.9f, 0.4f});
    pattern.push_back({t + 0.15, 0.6f, 0.2f});
  }
  return pattern;
}

void playHeartbeatHaptic(HapticsEngine& haptics, runtime::MainLoop& loop, int count, std::function<void()> completion) {
  if (!haptics.supportsHaptics || haptics.failsToStart || count < 0) {
    if (completion) completion();
    return;
  }
  ++haptics.started;
  if (haptics.recorder) haptics.recorder(heartbeatPattern(count));
  auto due = std::chrono::duration_cast<runtime::Clock::Duration>(std::chrono::duration<double>(count * 0.8));
  // The engine is captured by reference, so it must outlive the delay.
  loop.asyncAfter(due, [&haptics, completion = std::move(completion)] {
    ++haptics.stopped;
    if (completion) completion();
  });
}

}  // namespace zorb::companions
