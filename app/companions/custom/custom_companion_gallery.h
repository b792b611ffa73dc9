// Still pictures of the custom companions for the screen gallery: the row
// with no custom companion and with three (the second chosen), and the
// editor for a new companion and for an existing one.
//
// Declarative nodes; built on the main loop.
//
//   Node screen = customCompanionRowFullGalleryScreen();
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::companions {

ui::Node customCompanionRowEmptyGalleryScreen();
ui::Node customCompanionRowFullGalleryScreen();
ui::Node customCompanionEditorNewGalleryScreen();
ui::Node customCompanionEditorEditingGalleryScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> customCompanionSampleScreens();

}  // namespace zorb::companions
