// HapticManager: the haptic engine of the voice session and the rising tap
// sequence that marks a ready session (count taps 10 ms apart, intensity
// 0.1 + 0.05 i, sharpness 0.1).
//
// Headless stand-in for the device's haptic engine: support is a setting the
// owner passes in, and every pattern played is written to a recorder (the
// window's system recorder in the app).
//
// Threading: main loop. Ownership: owned by the voice session.
//
//   HapticManager haptics(true, [](const HapticPattern& p) { ... });
//   haptics.playTapSequence(11);
#pragma once

#include <functional>
#include <string_view>
#include <vector>

namespace zorb::voice {

struct HapticEvent {
  double relativeTime = 0;
  float intensity = 0;
  float sharpness = 0;
  friend bool operator==(const HapticEvent&, const HapticEvent&) = default;
};
using HapticPattern = std::vector<HapticEvent>;

// The transient taps of one sequence.
HapticPattern tapSequence(int count);

class HapticManager {
 public:
  using Recorder = std::function<void(const HapticPattern& pattern)>;
  using Log = std::function<void(std::string_view line)>;

  // Without support there is no engine and sequences are skipped.
  HapticManager(bool supportsHaptics, Recorder recorder, const Log& log = nullptr);

  bool hasEngine() const { return hasEngine_; }
  bool engineRunning() const { return running_; }
  void playTapSequence(int count);

 private:
  bool hasEngine_ = false;
  bool running_ = false;
  Recorder recorder_;
};

}  // namespace zorb::voice
