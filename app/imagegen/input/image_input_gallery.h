// The image tab input's screens for the render review: the bar in its
// states (new, placeholders by connection, counter, video prompts, editing
// an uploaded image, listening, transcript and undo, speak tip), the camera
// popover open above its button and the intro sheet. Each screen builds its
// own engine and model in the state shown.
//
// Declarative nodes; built on the main loop.
//
//   Node bar = imageInputNewScreen();
#pragma once

#include <vector>

#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::imagegen {

ui::Node imageInputNewScreen();
ui::Node imageInputPlaceholdersScreen();
ui::Node imageInputCounterScreen();
ui::Node imageInputVideoScreen();
ui::Node imageInputUploadedScreen();
ui::Node imageInputListeningScreen();
ui::Node imageInputTranscriptScreen();
ui::Node imageInputSpeakTipScreen();
ui::Node imageCameraPopoverScreen();
ui::Node imageTabIntroScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> imageInputSampleScreens();

}  // namespace zorb::imagegen
