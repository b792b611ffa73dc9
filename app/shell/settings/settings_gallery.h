// The instructions editor empty (its placeholder) and full (the counter
// red) side by side, for the screen gallery (the settings' pages are drawn
// from the app).
//
//   Node page = instructionsEditorGalleryScreen();
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::shell::settings {

ui::Node instructionsEditorGalleryScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> settingsSampleScreens();

}  // namespace zorb::shell::settings
