// The heartbeat haptic of the companion games: `count` beats 0.8 s apart,
// each a strong tap (intensity 0.9, sharpness 0.4) and a softer one 0.15 s
// later (0.6, 0.2), played on a haptics engine made for the one call and
// stopped count × 0.8 s later on the main loop, after which the completion
// runs. Without haptics, or when the engine cannot be started, nothing is
// played and the completion runs at once.
//
// `HapticsEngine` is the device's haptics engine on a headless machine: its
// capability and a start failure are settings, and every pattern played
// goes to the recorder.
//
// Main loop.
//   HapticsEngine haptics{.recorder = [](const voice::HapticPattern& p) { ... }};
//   playHeartbeatHaptic(haptics, loop, 3);
#pragma once

#include <functional>

#include "app/voice/session/haptic_manager.h"
#include "platform/runtime/main_loop.h"

namespace zorb::companions {

struct HapticsEngine {
  bool supportsHaptics = true;
  bool failsToStart = false;
  std::function<void(const voice::HapticPattern&)> recorder;
  // Engines started and stopped, for the tools and tests.
  int started = 0;
  int stopped = 0;
};

voice::HapticPattern heartbeatPattern(int count);

void playHeartbeatHaptic(HapticsEngine& haptics, runtime::MainLoop& loop, int count,
                         std::function<void()> completion = nullptr);

}  // namespace zorb::companions
