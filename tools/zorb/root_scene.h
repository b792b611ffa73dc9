// The root view controller's screens for the render review, drawn from the
// app's window as a new user meets them: the sign-in screen for a signed-out
// user ("root-sign-in"), the main screen once signed in with Google
// ("root-main"), and the recoverable-account screen laid over it
// ("root-recoverable") once the development backend answers the session's
// check as an unconfirmed address and the app, coming back to the front,
// checks it.
//
// Runs on the program's main loop, against the development backend it
// starts (not --backend), in a home of its own under the program's
// temporary folder.
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene rootScene();

}  // namespace zorb::tools
