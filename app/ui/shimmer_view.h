// shimmering and PulsingContainer: two animation effects for declarative
// views.
//
//  - shimmering sweeps a soft highlight band across a view, again and again,
//    through a linear gradient used as the view's mask, as an overlay or as
//    a background. It applies only when asked and when the feature gate
//    "ios_shimmering_enabled" is on; the gate is asked only then, each time
//    the view is built.
//  - PulsingContainer hands its content a phase that swings between false
//    and true, each half cycle `duration` long, while `isPulsing`; switched
//    off, the phase returns to false in one `duration`. The swing stops
//    while the container's view is in no window (a screen taken away with
//    its host kept) and goes on once it is in one again.
//
// Declarative nodes; built and run on the main loop (the window's timeline
// drives both).
//
//   Node label = shimmering(Text("Thinking"), isLoading, {}, Shimmer::defaultGradient(), 0.8,
//                           ShimmerMode::mask(), Shimmer::Direction::horizontal);
//   Node dot = PulsingContainer(isRecording, 0.6, [](bool on) { return Circle().opacity(on ? 1 : 0.4); });
#pragma once

#include <functional>
#include <vector>

#include "app/ui/shimmer.h"
#include "platform/ui/declarative/node.h"

namespace zorb::appui {

// Repeated forever; each repetition waits `delay`, then sweeps for `duration`.
struct ShimmerAnimation {
  double duration = Shimmer::kDefaultDuration;
  double delay = Shimmer::kDefaultDelay;
  bool autoreverses = false;

  // The sweep's progress (0 before, 1 after) `elapsed` seconds after it started.
  double progress(double elapsed) const;
};

struct ShimmerMode {
  enum class Kind { overlay, mask, background };
  Kind kind = Kind::mask;
  ui::BlendMode blendMode = ui::BlendMode::normal;  // overlay only

  static ShimmerMode mask() { return {Kind::mask}; }
  static ShimmerMode background() { return {Kind::background}; }
  static ShimmerMode overlay(ui::BlendMode blend = ui::BlendMode::screen) { return {Kind::overlay, blend}; }
};

// White at opacity 0.3, white, white at opacity 0.3.
const std::vector<ui::Color>& shimmerDefaultGradient();
// White at opacities 0.3, 0.7 and 0.3.
const std::vector<ui::Color>& shimmerSoftGradient();

// The full form. Reads the gate from AppEnvironment::featureGate().
ui::Node shimmering(ui::Node content, bool active, ShimmerAnimation animation, std::vector<ui::Color> gradient,
                    double bandSize, ShimmerMode mode, Shimmer::Direction direction);
// The short form: linear over `duration` after `delay`, the default
// gradient, band 0.8, as a mask, vertical.
ui::Node shimmering(ui::Node content, bool active, bool autoreverses, double duration, double delay);

ui::Node PulsingContainer(bool isPulsing, double duration, std::function<ui::Node(bool phase)> content);

}  // namespace zorb::appui
