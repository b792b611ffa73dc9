// The main screen: signs in through the session job, sends the prompt
// (PROMPT, else a default one) through the chat view model, then draws the
// main screen with the transcript and the top bar over it on each page
// ("main-chat", "main-sidebar", "main-lumora", "main-companions", ...), with
// the backend's typeahead suggestions for typed text ("main-typeaheads"),
// with the reply read aloud and its bar over the input ("main-read-aloud"),
// with the drop-down panel open in text and voice mode ("main-panel",
// "main-panel-voice"), in the middle of a swipe, with the glass tabs of
// system 26 at rest and mid-swipe ("main-glass", "main-glass-swipe"), with a
// companion's chat ("main-companion-chat"), in full-screen mode, and for an
// anonymous user ("main-anonymous", "main-anonymous-temporary").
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
