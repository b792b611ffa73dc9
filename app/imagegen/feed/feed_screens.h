// The feed screen in its states, for the screen gallery: loading, failed,
// the initial feed, prompts streaming with placeholders and older prompts
// truncated, a moderated tile, each camera-roll gate, the denied fallback,
// the photo strip limited and full, and narrow content.
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::imagegen {

ui::Node feedLoadingScreen();
ui::Node feedFailedScreen();
ui::Node feedInitialScreen();
ui::Node feedPromptsScreen();
ui::Node feedNarrowScreen();
ui::Node feedGateTallScreen();
ui::Node feedGateCollapsedScreen();
ui::Node feedGateMinimalScreen();
ui::Node feedDeniedScreen();
ui::Node feedStripLimitedScreen();
ui::Node feedStripFullScreen();

}  // namespace zorb::imagegen
