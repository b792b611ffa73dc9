// VoiceStatusView: the pill near the bottom of the voice-mode screen that
// tells where the realtime connection stands: "Connecting...",
// "Reconnecting..." or, once connected, a waveform and "Start talking". A
// busy service replaces it with "We're busy, please come back later" and,
// 1.2 s later, a "Try again" button that opens the realtime connection
// again; a used-up limit replaces it with "You've reached your limit,
// please try later". Busy wins over limited.
//
// "Start talking" follows `isConnected` 0.3 s late, each change on its own
// (quick changes apply in order). "Try again" stays hidden after a press
// until the busy flag goes false and true again.
//
// Declarative node; main loop. The environment's voice session must
// outlive the node.
//
//   Node pill = VoiceStatusView({.isConnected = true}, env);
#pragma once

#include <memory>

#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

struct VoiceStatusInputs {
  bool isConnected = false;
  bool rateLimited = false;
  bool serversAtCapacity = false;
  bool mediaInterrupted = false;
};

// The blurred capsule backdrop the voice screen's pills share.
ui::Node voicePillBackdrop(ui::ShapeSpec shape);

ui::Node VoiceStatusView(VoiceStatusInputs inputs, std::shared_ptr<VoiceScreenEnvironment> environment);

}  // namespace zorb::voice
