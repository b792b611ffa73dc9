// The decorations of the artifact, chart and thinking previews:
// ArtifactPreviewOptions (the layout numbers of a code preview row),
// AnimatedBlurredCircles (soft coloured circles each orbiting its own point,
// redrawn every frame through blurs that add up, first circle to last),
// CircleProgressView (a ring whose stroke runs from clear to the primary
// colour around its circumference, one clockwise turn every 0.6 s) and
// OverlayView (the same content drawn `count` times, each copy blended with
// the overlay mode).
//
// Nodes; built on the main loop. The circles and the ring run on the
// window's timeline: their phase is the timeline's date, so two on screen
// move in step.
//
//   Node glow = AnimatedBlurredCircles().clipShape({ShapeKind::roundedRectangle, 16, true});
//   Node ring = OverlayView(2, CircleProgressView(3).frame(26, 26));
#pragma once

#include <optional>
#include <vector>

#include "platform/ui/core/color.h"
#include "platform/ui/core/point.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation::artifacts {

struct ArtifactPreviewOptions {
  bool addExtraTopPadding = false;
  double horizontalSpacing = 10;
  double verticalSpacing = 3;
  double horizontalPadding = 16;
  double verticalPadding = 16;
  double progressViewLength = 26;
  double linesTopPadding = 20;
  double showingLinesHeight = 72;

  // The values of the artifact card's streaming row.
  static ArtifactPreviewOptions artifactCard() { return {}; }
};

struct BlurredCircleItem {
  ui::Point position;  // fractions of the canvas
  ui::Color color;
  double radius = 0;
  double timeOffset = 0;  // seconds
  double multiplier = 0;  // radians per second
};

// The app's five default circles (blues and a violet, Display P3); the list
// the circles use when their maker gives none.
std::vector<BlurredCircleItem> defaultBlurredCircleItems();

// The centre of `item` at time `t` (seconds) on a canvas of `size`.
ui::Point blurredCircleCenter(const BlurredCircleItem& item, double t, ui::Size size);

ui::Node AnimatedBlurredCircles(std::optional<std::vector<BlurredCircleItem>> items = std::nullopt);

// `animating` false spins from the moment the view appears; true as made
// stays still (it never changes afterwards).
ui::Node CircleProgressView(double lineWidth, bool animating = false);

ui::Node OverlayView(int count, ui::Node content);

}  // namespace zorb::conversation::artifacts
