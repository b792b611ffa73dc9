// The instructions editor empty (its placeholder) and full (the counter
// red) side by side, for the screen gallery (the settings' pages are drawn
// from the app).
//
//   Node page = instructionsEditorGalleryScreen();
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

ui::Node instructionsEditorGalleryScreen();

}  // namespace zorb::shell::settings
