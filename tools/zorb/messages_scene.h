// The declarative transcript's rows: signs in through the session job,
// sends the prompt (PROMPT, else a default one), edits it and sends the
// edit, then mounts the declarative transcript in each look and draws it
// with the version switcher under the edited prompt ("messages-edited"),
// after stepping back to the first version ("messages-first-version") and
// with the select-text sheet opened from the prompt's menu
// ("messages-select").
//
//   zorb --png rows.png --screen messages-edited "What is a fox?"
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene messagesScene();

}  // namespace zorb::tools
