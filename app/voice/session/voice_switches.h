// VoiceSwitches: what the user and the voice screen switch during a voice
// session and the session follows: the microphone muted, the assistant's
// audio silenced (deafen), a modal screen covering the voice screen (which
// mutes the microphone like `muted`), the camera feeding the session,
// detected objects boxed on screen, and the companion clip share sheet.
//
// Threading: main loop only. Ownership: the session's `VoiceSessionContext`
// owns one for the session's life; the session's pieces react to every
// change.
//
//   voice.switches().muted().send(true);
#pragma once

#include "platform/runtime/current_value_subject.h"

namespace zorb::voice {

class VoiceSwitches {
 public:
  runtime::CurrentValueSubject<bool>& muted() { return muted_; }
  runtime::CurrentValueSubject<bool>& deafen() { return deafen_; }
  runtime::CurrentValueSubject<bool>& isPresentingModal() { return isPresentingModal_; }
  runtime::CurrentValueSubject<bool>& enableCamera() { return enableCamera_; }
  runtime::CurrentValueSubject<bool>& objectHighlightingEnabled() { return objectHighlightingEnabled_; }
  runtime::CurrentValueSubject<bool>& showCharacterShareSheet() { return showCharacterShareSheet_; }
  // Read-only views, for what only looks.
  const runtime::CurrentValueSubject<bool>& enableCamera() const { return enableCamera_; }
  const runtime::CurrentValueSubject<bool>& objectHighlightingEnabled() const { return objectHighlightingEnabled_; }

 private:
  runtime::CurrentValueSubject<bool> muted_{false};
  runtime::CurrentValueSubject<bool> deafen_{false};
  runtime::CurrentValueSubject<bool> isPresentingModal_{false};
  runtime::CurrentValueSubject<bool> enableCamera_{false};
  runtime::CurrentValueSubject<bool> objectHighlightingEnabled_{false};
  runtime::CurrentValueSubject<bool> showCharacterShareSheet_{false};
};

}  // namespace zorb::voice
