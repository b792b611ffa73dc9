// VoiceMainScreenServices: what the voice screens read of and ask of the
// main screen around them: which of its layers show (voice, the companion
// in voice mode, the companions page, the voice settings sheet), starting
// and closing voice mode, and going back to the chat page. The main screen
// lives above the voice layer, so the app fills these members with its
// real objects; tests fill them with small real stand-ins.
//
// Lives on the main loop, inside VoiceScreenEnvironment (`env->mainScreen`);
// the subjects it points at must outlive the environment.
//
//   env->mainScreen.isVoicePresented = &voicePresented;
//   env->mainScreen.showMiddlePage = [&] { pages.showChat(); };
#pragma once

#include <functional>
#include <optional>

#include "app/voice/realtime/voice_mode_entry_point.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::voice {

struct VoiceMainScreenServices {
  // True while the main screen shows its companions page.
  const runtime::CurrentValueSubject<bool>* companionsPageShown = nullptr;
  const runtime::CurrentValueSubject<bool>* isVoicePresented = nullptr;
  // Whether the main screen shows a companion in voice mode.
  const runtime::CurrentValueSubject<bool>* isCharacterPresented = nullptr;
  // Asks the voice screen to show its settings sheet.
  runtime::CurrentValueSubject<bool>* isVoiceSettingsPresented = nullptr;
  std::function<void(std::optional<VoiceModeEntryPoint>)> startNewAudioConversation;
  // Closes voice mode; true when a companion is selected.
  std::function<void(bool companion)> closeAudioMode;
  // Brings the main screen back to its middle (chat) page.
  std::function<void()> showMiddlePage;
};

}  // namespace zorb::voice
