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

#include "app/ui/review_screen.h"
#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

ui::Node replyCellsScreen();

// The review screen above as the app program's gallery lists it, with why
// the assembled app cannot reach its state.
std::vector<appui::ReviewScreen> replyCellReviewScreens();

}  // namespace zorb::conversation
