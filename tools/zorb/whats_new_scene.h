// The scene of the what's-new sheet and the atmospheric background: the
// sheet as the app presents it when a person opens it a second time (the
// development flag values' announcement, its picture from the development
// web server, the version in its title and its action button:
// "whats-new"), and the background's sky two and a half seconds into its
// dawn, drawn by the renderer on the CPU stand-in of the GPU
// ("atmospheric"; the app shows this renderer on no screen yet).
//
//   zorb --png sheet.png --screen whats-new --dark
#pragma once

#include "tools/zorb/scene.h"

namespace zorb::tools {

ScreenScene whatsNewScene();
ScreenScene atmosphericScene();

}  // namespace zorb::tools
