// The conversation screen, drawn from the app: the person sends the prompt
// (PROMPT, else a default one) and the scene draws the reply while it
// streams ("conversation-streaming"), when it has finished
// ("conversation-finished") and after the person has pulled the
// transcript back to its top ("conversation-scrolled-up").
//
//   zorb --png chat.png --screen conversation-finished "What is a fox?"
//
// The long conversation: the development backend gives each new account
// one conversation of many turns ("--long N", 120 by default); the person
// signs in with Google from the top bar, taps its row in the sidebar, and
// the scene draws its end ("conversation-long-bottom") and, after the
// person has flicked the transcript back to its first turn, loading each
// earlier page on the way, its top ("conversation-long-paged").
//
//   zorb --png long.png --long 1000 --screen conversation-long-paged
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene conversationScene();
ScreenScene conversationLongScene();

}  // namespace zorb::tools
