// VoiceContentView: the voice-mode layer the main screen lays over the
// conversation while voice mode is presented. It watches the voice session
// and mirrors what it needs into view state, and shows, along the bottom:
// the status pill (VoiceStatusView), a "Poor connection" capsule, the
// personality's presets while the conversation is empty, a bubble with the
// user's last spoken sentence (camera with the camera gate, a companion
// selected, or objects highlighted), the camera-flip button while the
// camera is on, the detected-object boxes, and the microphone permission
// sheet, whose close starts voice (permission granted) or brings the main
// screen back to its middle page. The whole layer keeps clear of the voice
// input bar by the height the toolbar reports for it. On the companions
// page the host draws the layer in the dark appearance (over the scene).
//
// Declarative node; main loop. The environment's voice session and
// subjects must outlive the node.
//
//   Node layer = VoiceContentView(conversation.messages.empty(), env);
#pragma once

#include <memory>

#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

// Scaled lengths at the standard text size.
inline constexpr double kCameraFlipButtonLength = 48;
inline constexpr double kVoiceControlsButtonHeight = 52;
// The bubble's extra leading inset beside the canvas's small camera preview.
inline constexpr double kBubblePreviewInset = 86;

ui::Node VoiceContentView(bool isMessagesEmpty, std::shared_ptr<VoiceScreenEnvironment> environment);

}  // namespace zorb::voice
