// Review screens of the answer cards for the app program's gallery: the shared card views
// (chrome, segmented control, expandable rows collapsed and expanded, a
// table with ranks, images and a highlight) on sample data.
//
// Declarative nodes; built on the main loop.
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::cards {

ui::Node cardChromeScreen();
ui::Node cardControlsScreen();
ui::Node cardTableScreen();
// Stock card headers: with a date, with a colour dot, in yen without after hours.
ui::Node stockHeaderScreen();
// The map stand-in with two pins.
ui::Node mapScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> cardSampleScreens();

}  // namespace zorb::cards
