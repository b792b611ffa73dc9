// The companion's voice input bars and voice settings sheet in the app program's
// gallery: the companion call bar in text chat and in a call, and the
// settings sheet in companion mode. Each runs on a voice session of its own
// with scripted sockets and virtual audio, kept for the program's life. (The
// assistant's bars and sheet are drawn by the voice scene from the app.)
//
// Main loop (the thread the gallery runs on).
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::voice {

ui::Node voiceBarCompanionTextScreen();
ui::Node voiceBarCompanionCallScreen();
ui::Node voiceSettingsCompanionScreen();

}  // namespace zorb::voice
