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

#include "platform/ui/declarative/node.h"

namespace zorb::conversation {

ui::Node replyCellsScreen();

}  // namespace zorb::conversation
