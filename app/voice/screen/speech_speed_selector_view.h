// SpeechSpeedSelectorView: the speed row of the voice settings: a track of
// evenly spaced stops (one segment in from the leading edge to the trailing
// edge) with a thumb, a fading fill behind it and a badge above it naming
// the speed ("1.2x"), moved by dragging; with a screen reader running, a
// plain slider labelled "Voice Speed" from 0.5 to 2.0 in steps of 0.1. It
// stores nothing: the chosen speed goes to `onSpeedChanged` at the end of
// each drag (also when the stop did not change), and one light haptic plays
// per change of stop while dragging. A stored speed that is none of the
// stops selects the 1.2 stop. An empty speed list or a zero width reports
// nothing. The slider reports each stepped value it takes (the platform
// slider tells no start or end of editing).
//
// Declarative node; main loop.
//
//   Node row = SpeechSpeedSelectorView(storedSpeed, {.onSpeedChanged = store});
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::voice {

// Whether the system's screen reader is running (default false).
const ui::EnvironmentKey<bool>& screenReaderRunning();

struct SpeechSpeedSelectorOptions {
  std::function<void(double speed)> onSpeedChanged;
  // The light impact: prepared on every drag change, played per stop change.
  std::function<void()> prepareHaptic;
  std::function<void()> lightImpact;
  std::vector<double> speedOptions = defaultSpeeds();
  double spacing = 12;
  double selectorHeight = 45;
  double topCapsuleHeight = 38;  // scaled with the text size

  static std::vector<double> defaultSpeeds();
};

// The stop of `speed`: its exact index, else the 1.2 stop (index 7, or the
// last stop of a shorter list); none for an empty list.
std::optional<std::size_t> initialSpeedIndex(const std::vector<double>& options, double speed);
// The stop nearest to `t` points from the track's start for `count` stops
// of `segment` points (halves round up), limited to the list.
std::size_t speedStopAt(double t, double segment, std::size_t count);
// "0.5x", "1.0x", "2.0x": the shortest decimal form and a lowercase x.
std::string speedBadgeText(double speed);

ui::Node SpeechSpeedSelectorView(double initialVoiceSpeed, SpeechSpeedSelectorOptions options);

}  // namespace zorb::voice
