// AnimatedBlurredCircles: a decorative background of six soft blue circles
// drifting on small orbits. Each circle's centre turns on an orbit of half
// its radius about a fixed point of the canvas, at its own angular speed;
// the picture depends only on the wall-clock time and the canvas size.
// Colour components are the base colour's plus the circle's adjustment,
// unclamped (some leave the 0 to 1 range and are drawn as they are).
//
// `circles` is a pure function; `AnimatedBlurredCirclesView` draws them on
// every frame, each through its own blur and those of the circles before it.
//
//   auto now = AnimatedBlurredCircles::circles(seconds, 390, 844, /*dark=*/false);
#pragma once

#include <array>
#include <vector>

#include "platform/ui/core/point.h"
#include "platform/ui/declarative/node.h"

namespace zorb::input {

struct AnimatedBlurredCircles {
  struct Item {
    double x, y;  // orbit centre, fractions of width and height
    double adjustment;
    double radius;  // fraction of the width; also the blur radius
    double timeOffset;
    double multiplier;  // radians per second
  };
  static constexpr std::array<Item, 6> kItems{{{0.1, 0.9, 0.0, 0.3, 0.0, 3.0},
                                                {0.2, 0.5, 0.1, 0.2, 0.0, 2.0},
                                                {0.35, 0.6, 0.2, 0.3, 0.1, -1.5},
                                                {0.5, 0.3, -0.1, 0.3, 0.3, -1.2},
                                                {0.8, 0.8, -0.2, 0.2, 0.9, 1.0},
                                                {1.0, 0.5, 0.0, 0.4, 1.1, -2.0}}};

  struct Circle {
    ui::Point centre;
    double radius;      // also the blur added for it
    double red, green, blue;  // unclamped
  };

  // The circles at `seconds` since 1970 on a `width` x `height` canvas.
  static std::vector<Circle> circles(double seconds, double width, double height, bool dark);
};

// Fills the space offered; redraws on every frame.
ui::Node AnimatedBlurredCirclesView();

}  // namespace zorb::input
