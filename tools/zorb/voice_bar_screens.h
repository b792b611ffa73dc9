// The voice input bars and the voice settings sheet in the render review:
// the voice chat bar in text chat and in voice mode (with follow-ups after
// playback, and with the controls muted, deafened and the camera on), the
// companion call bar in text chat and in a call, and the settings sheet in
// assistant and companion modes, at full height and at the medium detent.
// Each runs on a voice session of its own with scripted sockets and
// virtual audio, kept for the program's life.
//
// Main loop (the thread the gallery runs on).
#pragma once

#include "platform/ui/declarative/node.h"

namespace zorb::tools {

ui::Node voiceBarTextChatScreen();
ui::Node voiceBarVoiceModeScreen();
ui::Node voiceBarFollowUpsScreen();
ui::Node voiceBarControlsOnScreen();
ui::Node voiceBarCompanionTextScreen();
ui::Node voiceBarCompanionCallScreen();
ui::Node voiceSettingsAssistantScreen();
ui::Node voiceSettingsCompanionScreen();
ui::Node voiceSettingsMediumDetentScreen();

}  // namespace zorb::tools
