// The settings sheet for the render review, drawn from the app's window as
// the app presents it: a person signed in with Google opens the
// conversation sidebar and taps its Settings button; the list
// ("settings-list") is drawn over the main screen, at the bottom edge on a
// phone and as a card in the middle of a tablet, then its Data Controls
// page, pushed inside the sheet by its row ("settings-data-controls").
//
// Runs on the program's main loop, in a home of its own under the
// program's temporary folder.
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene settingsScene();

}  // namespace zorb::tools
