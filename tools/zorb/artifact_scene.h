// The artifact sheet for the render review, drawn from the app's window as
// the app presents it: the person asks for a program (the development
// backend answers with a Python artifact), and taps the artifact's card in
// the finished reply; the sheet it opens is drawn over the conversation
// ("artifact-sheet").
//
// Runs on the program's main loop, in a home of its own under the
// program's temporary folder.
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene artifactScene();

}  // namespace zorb::tools
