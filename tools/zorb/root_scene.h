// The root view controller's screens for the render review: the sign-in
// screen for a signed-out user, the main screen (its stand-in) for a session,
// and the recoverable-account screen laid over it.
//
// Runs on the program's main loop.
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene rootScene();

}  // namespace zorb::tools
