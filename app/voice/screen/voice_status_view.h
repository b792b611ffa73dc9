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
// Declarative node; main loop. It reads the voice session, which "Try
// again" connects again for the companion selected then; the session must
// outlive the node.
//
//   Node pill = VoiceStatusView({.isConnected = true}, voice, env->companions);
#pragma once

#include "app/voice/screen/voice_companion_services.h"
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

class VoiceManager;

ui::Node VoiceStatusView(VoiceStatusInputs inputs, VoiceManager& voice, VoiceCompanionServices companions);

}  // namespace zorb::voice
