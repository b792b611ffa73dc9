// The state that the voice input bars keep in step with the app, and the
// values derived from it on every update: the send-button mode, whether
// voice mode can start, whether the voice toggle shows, whether the
// typeahead overlay shows and whether the voice-mode backdrop is drawn.
// Both bars (voice chat and companion call) share it; where the companion
// bar differs, the function says so.
//
// Plain values; main loop.
//
//   auto mode = voiceBarSendButtonMode(state.isGenerating, state.isTranscribing, composition.isEmpty());
#pragma once

#include <optional>

#include "app/input/input_bar_layout.h"
#include "app/input/send_button_mode.h"

namespace zorb::voice {

struct VoiceInputBarState {
  bool isMessagesEmpty = true;
  bool isVoicePresented = false;
  bool isVoicePresentedDelayed = false;
  bool isGenerating = false;
  bool isTranscribing = false;
  bool isTemporaryChat = false;
  bool isCameraEnabled = false;
  bool isCharacterPresented = false;
  bool isInputEmpty = true;
  bool isTypeaheadsBlurEnabled = true;
  input::CredentialsKind credentials = input::CredentialsKind::none;
};

// stop while generating, else transcribing, else empty or send by the composition.
input::SendButtonMode voiceBarSendButtonMode(bool isGenerating, bool isTranscribing, bool compositionIsEmpty);

// Voice chat bar: while voice is presented, shown unless the text field is
// focused; otherwise whether voice mode can start.
bool voiceChatShowsToggle(bool isVoicePresented, bool textFieldFocused, bool isVoiceModeAvailable);
// Companion bar: while voice is presented, shown unless the call text field
// is focused; otherwise whenever the composition is empty.
bool companionShowsToggle(bool isVoicePresented, bool textFieldFocused, bool compositionIsEmpty);

// Text typed, keyboard up, empty conversation and the gate on.
bool showsTypeaheadsOverlay(const VoiceInputBarState& state, bool isKeyboardPresented);

// The blur behind the bar in voice mode: none with the camera on under the
// camera gate, none on the companions page or outside voice mode; else its
// opacity (0 while the conversation is empty, 1 otherwise).
std::optional<double> voiceModeBackdropOpacity(const VoiceInputBarState& state, bool cameraGateOn);

}  // namespace zorb::voice
