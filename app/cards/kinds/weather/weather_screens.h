// Review screens of the weather cards for the app program's gallery: cards
// in several conditions and times of day, collapsed and expanded, in
// Fahrenheit and Celsius; and scene frames (night, dawn, day, dusk, each
// falling kind with its residue, lightning mid-strike) stepped on a
// virtual scene clock with a seeded random source, so every render is the
// same.
//
// Built on the main loop.
//
//   Node cards = weatherCardsScreen();
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::weather {

ui::Node weatherCardsScreen();
ui::Node weatherCardsCelsiusScreen();
ui::Node weatherScenesScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> weatherSampleScreens();

}  // namespace zorb::weather
