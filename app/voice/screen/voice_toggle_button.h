// VoiceToggleButton: the wide capsule button of the voice-mode input bar
// (advanced) and of the companion-call bar (companion) that starts voice
// mode while it is off and leaves it while it is on. Off, a tap starts a
// plain voice conversation (entry point "inputbar") or, with a visible
// companion selected, a call with it, once the microphone is allowed; a
// missing permission shows the permission sheet, and its close with the
// permission granted starts without a second tap. On, a tap closes voice
// mode (with the companion flag when a companion is selected).
//
// Labels: "Stop" (stop symbol) while on, "Speak" (waveform) while off; in a
// companion conversation with the gate "ios_text_companions" on, "Chat"
// and "Talk". Sizes at the standard text size: advanced 96 x 36 with 10
// trailing and 8 bottom padding off, 96 x 48 without padding on; the
// companion button 96 x 40.
//
// Declarative node; main loop.
//
//   Node toggle = VoiceToggleButton(VoiceToggleKind::advanced, isVoicePresented, env);
#pragma once

#include <memory>

#include "app/voice/screen/voice_screen_environment.h"
#include "platform/ui/declarative/node.h"

namespace zorb::voice {

enum class VoiceToggleKind { advanced, companion };

struct VoiceToggleLengths {
  double spacing = 7;                 // scaled with the text size
  double chatSpeakLength = 96;        // scaled
  double inputButtonLength = 36;      // scaled
  double inputVoiceButtonLength = 40; // scaled
  double inputOuterPadding = 10;
  double inputVoiceAllEdgesPadding = 4;
};

// The capsule behind the toggle's label; both states draw alike.
ui::Node AdvancedVoiceButtonBackground(bool isVoicePresented);

ui::Node VoiceToggleButton(VoiceToggleKind kind, bool isVoicePresented,
                           std::shared_ptr<VoiceScreenEnvironment> environment, VoiceToggleLengths lengths = {});

}  // namespace zorb::voice
