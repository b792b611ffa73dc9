// A reply's blocks drawn from the app, each in a conversation of its own:
// the server's errors (the development backend told to fail the turn's
// call, so that nothing shows in the person's prompt), a reply whose
// second picture is withheld ("drawimages") and one that refers to earlier
// conversations ("memoryrefs"), its references' sheet and a reference's
// page.
//
//   zorb --png refs.png --screen reply-references
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene repliesScene();

}  // namespace zorb::tools
