// Static screens of the rich reply blocks for the render review: the
// artifact card streaming, finished and active; tool cards collapsed and
// expanded with their carousels; a chart streaming; a link list; and the
// artifact sheet on a code, a markdown and a text artifact.
//
// Nodes; main loop. They carry their own markdown view models and need no
// services (pictures show their placeholders, pages their empty frames).
//
//   Node screen = artifactBlocksGalleryScreen();
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::conversation::artifacts {

ui::Node artifactBlocksGalleryScreen();
ui::Node artifactSheetGalleryScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> artifactSampleScreens();

}  // namespace zorb::conversation::artifacts
