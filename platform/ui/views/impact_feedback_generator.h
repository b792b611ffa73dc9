// Impact haptics of one style (light, medium, heavy, soft or rigid). Each
// impact is written to the window's system recorder, since a headless app
// has no haptic engine.
//
// Threading: main loop.
// Ownership: borrows the recorder, which must outlive the generator.
// Example:
//   ImpactFeedbackGenerator light(ImpactStyle::light, window->system());
//   light.impactOccurred();  // window->system().haptics.back() == HapticKind::impactLight
#pragma once

#include "platform/ui/views/system_recorder.h"

namespace zorb::ui {

enum class ImpactStyle { light, medium, heavy, soft, rigid };

class ImpactFeedbackGenerator {
 public:
  ImpactFeedbackGenerator(ImpactStyle style, SystemRecorder& system) : style_(style), system_(system) {}

  ImpactStyle style() const { return style_; }
  void impactOccurred();

 private:
  ImpactStyle style_;
  SystemRecorder& system_;
};

}  // namespace zorb::ui
