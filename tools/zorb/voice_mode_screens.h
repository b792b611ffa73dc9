// The voice-mode screen over its camera canvas in the render review: while
// connecting, ready, rate-limited, with a poor connection, with presets on
// an empty conversation, with the camera and the sentence bubble, and with
// the camera beside a companion. Each runs on a voice session of its own
// with scripted sockets and virtual audio, kept for the program's life.
//
// Main loop (the thread the gallery runs on).
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::tools {

ui::Node voiceModeConnectingScreen();
ui::Node voiceModeReadyScreen();
ui::Node voiceModeRateLimitedScreen();
ui::Node voiceModePoorConnectionScreen();
ui::Node voiceModePresetsScreen();
ui::Node voiceModeCameraScreen();
ui::Node voiceModeCompanionCameraScreen();

}  // namespace zorb::tools
