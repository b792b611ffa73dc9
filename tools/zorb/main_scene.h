// The main screen in the assembled app, reached as a person reaches it: an
// anonymous account ("main-anonymous") then Google's sign-in, the start of a
// prompt typed for the backend's typeahead suggestions ("main-typeaheads"),
// the reply read aloud ("main-read-aloud"), the toolbar's panel
// ("main-panel"), a swipe between pages ("main-swipe"), the glass tabs of
// system 26 at rest and mid-swipe ("main-glass", "main-glass-swipe"), the
// sidebar ("main-sidebar"), the temporary chat ("main-anonymous-temporary"),
// and the companions tab's grid, chat, call (with the companion's voice
// settings from its Settings control: "voice-settings-companion") and full
// screen.
//
//   zorb --png main.png --screen main-lumora --dark
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene mainScene();
// The main screen's tabs (main-chat, main-lumora, main-companions) in the
// assembled app, each tapped as a person taps it.
ScreenScene mainPagesScene();

}  // namespace zorb::tools
