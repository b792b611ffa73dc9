// The settings sheet for the render review, drawn from the app's window as
// the app presents it: a staff person signed in with Google opens the
// conversation sidebar and taps its Settings button; the list
// ("settings-list", with the rows its flags show) is drawn over the main
// screen, at the bottom edge on a phone and as a card in the middle of a
// tablet, then the pages its rows push inside the sheet (Kids Mode off:
// "settings-kids-mode-off", "settings-customize-zorb",
// "settings-companions", Share Links with none shared:
// "settings-shared-links-empty", "settings-data-controls"), and, the sheet
// dragged away, the debug sheet from the sidebar's Debug button over the
// built-in servers ("settings-debug-off").
//
// Runs on the program's main loop, in a home of its own under the
// program's temporary folder.
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene settingsScene();

}  // namespace zorb::tools
