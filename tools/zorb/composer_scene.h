// The input bar's screens, drawn from the assembled app as a new, anonymous
// person uses it: the empty bar ("composer-empty"), the add menu and the
// model menu opened from it ("composer-menus", "composer-model-menu"), the
// prompt (PROMPT, else a default one) typed ("composer-typed"), a file
// (--attach, else a small text file) attached from the add menu's Files and
// uploaded ("composer-attached"), the stop button while the reply streams
// ("composer-stop"), the bar after the reply ("composer-after-reply"), and
// the chips of files the upload refuses or the app cannot send
// ("composer-chips").
//
//   zorb --png bar.png --screen composer-stop "What is a fox?"
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene composerScene();

}  // namespace zorb::tools
