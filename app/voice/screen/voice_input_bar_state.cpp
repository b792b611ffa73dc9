/*
 * Each function turns the flags it is handed into one value and keeps no state, so the two bars
 * can call them again on every update.
 */
#include "app/voice/screen/voice_input_bar_state.h"

namespace zorb::voice {

input::SendButtonMode voiceBarSendButtonMode(bool isGenerating, bool isTranscribing, bool compositionIsEmpty) {
  // The order is the priority: with both flags set the button shows stop, and the composition
  // counts only when neither is set.
  if (isGenerating) return input::SendButtonMode::stop;
  if (isTranscribing) return input::SendButtonMode::transcribing;
  return compositionIsEmpty ? input::SendButtonMode::empty : input::SendButtonMode::send;
}

bool voiceChatShowsToggle(bool isVoicePresented, bool textFieldFocused, bool isVoiceModeAvailable) {
  return isVoicePresented ? !textFieldFocused : isVoiceModeAvailable;
}

bool companionShowsToggle(bool isVoicePresented, bool textFieldFocused, bool compositionIsEmpty) {
  return isVoicePresented ? !textFieldFocused : compositionIsEmpty;
}

bool showsTypeaheadsOverlay(const VoiceInputBarState& s, bool isKeyboardPresented) {
  return !s.isInputEmpty && isKeyboardPresented && s.isMessagesEmpty && s.isTypeaheadsBlurEnabled;
}

std::optional<double> voiceModeBackdropOpacity(const VoiceInputBarState& s, bool cameraGateOn) {
  // No value means no backdrop, which differs from 0.0, a backdrop at zero opacity.
  if (s.isCameraEnabled && cameraGateOn) return std::nullopt;
  if (!s.isVoicePresented || s.isCharacterPresented) return std::nullopt;
  return s.isMessagesEmpty ? 0.0 : 1.0;
}

}  // namespace zorb::voice
