// MainAnimatedGradientBackground: a field of three large, blurred, softly
// coloured circles (cyan-blue, deep blue, aqua) that drift sideways and
// fade in and out for ever, behind the voice screen. Each circle runs its
// own linear cycle there and back (1.5 s after 0.6 s, 1 s after 0.5 s, and
// 2 s at the default speed 5; every duration and delay is divided by the
// speed), starting each time the view is shown. Circle 1 hangs from the
// top centre, circles 2 and 3 centred on the top-leading and top-trailing
// corners; 3 is drawn over 2, 2 over 1.
//
// Declarative node; built and run on the main loop (it draws every frame
// while shown).
//
//   Node background = MainAnimatedGradientBackground({});
#pragma once

#include <optional>

#include "platform/ui/declarative/node.h"

namespace zorb::appui {

struct MainAnimatedGradientBackgroundOptions {
  double opacity = 1.0;    // of the whole background
  double intensity = 0.4;  // of each circle's colour at its centre
  double speed = 5.0;      // divides every duration and delay
  double offset = 0;       // vertical offset of all circles
  double blur = 50;
  // Width and height of each circle; none lets a circle take what it is offered.
  std::optional<double> size = 200;
};

struct GradientCircleState {
  double offsetX = 0;
  double opacity = 0;
  bool operator==(const GradientCircleState&) const = default;
};

// Circle `index` (1 to 3) `elapsed` seconds after the view was shown.
GradientCircleState gradientCircleState(int index, double elapsed, double speed);

ui::Node MainAnimatedGradientBackground(MainAnimatedGradientBackgroundOptions options);

}  // namespace zorb::appui
