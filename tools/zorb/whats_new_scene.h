// The scene of the what's-new sheet and the atmospheric background: the
// sheet as presented, with a drawn picture, a version placeholder in its
// title and an action button ("whats-new"), and the background's sky two
// and a half seconds into its dawn, drawn by the renderer on the CPU
// stand-in of the GPU ("atmospheric").
//
//   zorb --png sheet.png --screen whats-new --dark
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene whatsNewScene();

}  // namespace zorb::tools
