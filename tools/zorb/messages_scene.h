// The transcript's prompt rows, drawn from the app: the person sends the
// prompt (PROMPT, else a default one), edits it from its bubble's menu and
// sends the edit; the scene draws the version switcher under the edited
// prompt ("messages-edited"), the first version after stepping back to it
// ("messages-first-version") and the prompt's text selected from the menu
// a long press on it shows ("messages-select").
//
//   zorb --png rows.png --screen messages-edited "What is a fox?"
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene messagesScene();

}  // namespace zorb::tools
