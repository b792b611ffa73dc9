// The sky palette of the weather scene: colours from hue, saturation and
// brightness, the sky's top and bottom stop lists and the stars'
// visibility stops along the scene's time (0 to 1: night, dawn at 0.33,
// day from 0.38 to 0.7, dusk at 0.78, night from 0.82), the glow, dark and
// smog tints, and the colour at a location of a stop list.
//
// Constants made once; any thread.
//
//   ui::Color top = colorAt(skyTopStops(), time);
//   double starsOpacity = colorAt(starsVisibilityStops(), time).alpha();
#pragma once

#include <vector>

#include "platform/ui/core/color.h"
#include "platform/ui/drawing/graphics_context.h"

namespace zorb::weather {

// A Display P3 colour from hue (fraction of the circle), saturation and
// brightness.
ui::Color colorFromHSB(double hue, double saturation, double brightness, double alpha = 1);

// The colour at `location` of stops sorted by location: the first stop's
// colour at or below the first location, the last stop's beyond the last,
// else red, green, blue and alpha interpolated linearly between the stops
// around it. Always a Display P3 colour. Stops must not be empty.
ui::Color colorAt(const std::vector<ui::GradientStop>& stops, double location);

const std::vector<ui::GradientStop>& skyTopStops();
const std::vector<ui::GradientStop>& skyBottomStops();
const std::vector<ui::GradientStop>& starsVisibilityStops();

struct SkyTints {
  ui::Color glowTop, glowBottom, darkTop, darkBottom, smogTop, smogBottom;
};
const SkyTints& skyTints();

}  // namespace zorb::weather
