// Review screens of the voice conversation's camera and clip for the app
// program's gallery:
// the camera permission sheet (asking, and after access was denied), the
// viewfinder filming the test pattern, and the clip trim bar in its states
// (loaded, trimmed with the playhead inside, playing, disabled).
//
// Main thread; the models behind the screens live for the program.
//   ui::Node screen = cameraPermissionScreen();
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::voice {

ui::Node cameraPermissionScreen();
ui::Node cameraPermissionDeniedScreen();
ui::Node cameraViewfinderScreen();
ui::Node trimBarScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> voiceSampleScreens();

}  // namespace zorb::voice
