// The instructions editor empty (its placeholder) and full (the counter
// red) side by side, for the screen gallery (the settings' pages are drawn
// from the app).
//
//   Node page = instructionsEditorGalleryScreen();
#pragma once

#include <vector>

#include "app/ui/review_screen.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

ui::Node instructionsEditorGalleryScreen();

// The review screen above as the app program's gallery lists it, with why
// the assembled app cannot reach its state.
std::vector<appui::ReviewScreen> settingsReviewScreens();

}  // namespace zorb::shell::settings
