// The voice-mode screen over its camera canvas in the app program's gallery, in a
// call with a companion with the camera beside it. It runs on a voice session of its own with
// scripted sockets and virtual audio, kept for the program's life. (The
// assistant's voice mode is drawn by the voice scene from the app.)
//
// Main loop (the thread the gallery runs on).
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::voice {

ui::Node voiceModeCompanionCameraScreen();

}  // namespace zorb::voice
