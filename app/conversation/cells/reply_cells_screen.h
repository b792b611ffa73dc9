// The review screen of the reply cell in the states it takes without a
// conversation store behind it, for the app program's gallery: loading,
// thinking, failed, rate limited, moderated, images coming in and a reply
// ended by voice mode. A reply in these states shows no text, so no
// formula, code or card is rendered and the services' loop never runs.
//
// Built on the main loop.
//
//   Node cells = replyCellsScreen();
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::conversation {

ui::Node replyCellsScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> replyCellSampleScreens();

}  // namespace zorb::conversation
