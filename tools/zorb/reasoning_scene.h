// The reasoning views of one reply, drawn from the app: the person sends
// the prompt (PROMPT, else a research question that makes the development
// backend stream a research trace); the scene draws the reply's research
// section while the trace streams in ("reasoning-turn-section"), its
// thinking display once it has finished ("reasoning-turn-thinking") and
// the reasoning sheet that display opens, with the research timeline
// ("reasoning-turn-trace").
//
//   zorb --png trace.png --screen reasoning-turn-trace "researchtrace: how old is the loom?"
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene reasoningScene();

}  // namespace zorb::tools
