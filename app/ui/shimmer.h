// Shimmer: the sweep of a soft highlight band across a loading view. This
// holds the sweep's geometry: where the gradient starts and ends (unit
// points of the view) before and after the sweep, for either axis and
// layout direction, and when a view shimmers at all.
//
// Pure values; used on the main loop by the views that draw the gradient.
//
//   auto band = Shimmer::points(Shimmer::Direction::horizontal, rtl, /*initial=*/true, -0.8, 1.8);
#pragma once

#include "platform/ui/core/unit_point.h"

namespace zorb::appui {

class Shimmer {
 public:
  enum class Direction { horizontal, vertical };
  struct Points {
    ui::UnitPoint start, end;
    bool operator==(const Points&) const = default;
  };

  // The gate that switches shimmering on app-wide.
  static constexpr const char* kFeatureGate = "ios_shimmering_enabled";
  // Delay before each sweep, and its length, in the default animation.
  static constexpr double kDefaultDelay = 0.25;
  static constexpr double kDefaultDuration = 1.5;

  // Whether a view asked to shimmer does so: only with the gate on.
  static bool isShimmering(bool active, bool gateOn) { return active && gateOn; }
  // The sweep's offsets for a band of `bandSize` unit lengths.
  static double minimum(double bandSize) { return 0 - bandSize; }
  static double maximum(double bandSize) { return bandSize + 1; }

  // Gradient ends before (`initial`) and after the sweep; the band lies
  // wholly outside the view at both ends.
  static Points points(Direction direction, bool rightToLeft, bool initial, double min, double max);
};

}  // namespace zorb::appui
