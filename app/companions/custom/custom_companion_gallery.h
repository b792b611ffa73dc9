// Still pictures of the custom companions for the screen gallery: the row
// with no custom companion and with three (the second chosen), and the
// editor for a new companion and for an existing one.
//
// Declarative nodes; built on the main loop.
//
//   Node screen = customCompanionRowFullGalleryScreen();
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::companions {

ui::Node customCompanionRowEmptyGalleryScreen();
ui::Node customCompanionRowFullGalleryScreen();
ui::Node customCompanionEditorNewGalleryScreen();
ui::Node customCompanionEditorEditingGalleryScreen();

}  // namespace zorb::companions
