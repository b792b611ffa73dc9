// The reasoning views of one reply: signs in through the session job, sends
// the prompt (PROMPT, else a research question that makes the development
// backend stream a research trace) and, once the reply has finished, draws
// its research timeline as the reasoning sheet shows it
// ("reasoning-turn-trace"), as the reply's research section shows it
// ("reasoning-turn-section") and its thinking display
// ("reasoning-turn-thinking").
//
//   zorb --png trace.png --screen reasoning-turn-trace "researchtrace: how old is the loom?"
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene reasoningScene();

}  // namespace zorb::tools
