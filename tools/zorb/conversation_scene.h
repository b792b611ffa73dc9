// The conversation screen: signs in through the session job, mounts the
// transcript in each look, sends the prompt (PROMPT, else a default one)
// through the chat view model and draws the reply while it streams
// ("conversation-streaming"), when it has finished ("conversation-finished")
// and scrolled back to the top ("conversation-scrolled-up").
//
//   zorb --png chat.png --screen conversation-finished "What is a fox?"
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene conversationScene();

}  // namespace zorb::tools
