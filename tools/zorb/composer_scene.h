// The input bar's screens: signs in through the session job, types the
// prompt (PROMPT, else a default one) into the composer's text field model
// and draws the bar ("composer-empty", "composer-typed"), presses send,
// draws the stop state while the reply streams ("composer-stop") and the bar
// after the reply ("composer-after-reply").
//
//   zorb --png bar.png --screen composer-stop "What is a fox?"
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene composerScene();

}  // namespace zorb::tools
