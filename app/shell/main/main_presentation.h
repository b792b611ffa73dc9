// MainPresentation: what the main screen shows over its pages, and the
// screens it asks to open. The flags are the screens' shared state: the
// voice and companion screens and the pages read and set them; the main
// view model's flows set them too (voice mode presented on a start, the
// companion modes ended on a close).
//
// Lives on the main loop; owned by the main view model.
//
//   main.presentation().isVoicePresented().removeDuplicates().sink([&](bool on) { ... });
//   main.presentation().showCustomizeZorb().send({});
#pragma once

#include <variant>

#include "app/session/screens/whats_new_config.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::shell {

class MainPresentation {
 public:
  // ---- Over the pages ----
  runtime::CurrentValueSubject<bool>& isVoicePresented() { return isVoicePresented_; }
  // Voice mode is on with a companion selected: the character is on screen.
  runtime::CurrentValueSubject<bool>& isCharacterPresented() { return isCharacterPresented_; }
  runtime::CurrentValueSubject<bool>& isCharactersGridPresented() { return isCharactersGridPresented_; }
  runtime::CurrentValueSubject<bool>& isVoiceSettingsPresented() { return isVoiceSettingsPresented_; }
  runtime::CurrentValueSubject<bool>& isFullscreenModeEnabled() { return isFullscreenModeEnabled_; }
  // The companion appearance editor is open over the call.
  runtime::CurrentValueSubject<bool>& isFittingModeEnabled() { return isFittingModeEnabled_; }

  // ---- Requests to the screens: the customisation screen, a what's-new
  // sheet, and voice mode's inactivity and limit notices ----
  runtime::PassthroughSubject<std::monostate>& showCustomizeZorb() { return showCustomizeZorb_; }
  runtime::PassthroughSubject<session::screens::WhatsNewSheet>& showWhatsNew() { return showWhatsNew_; }
  runtime::PassthroughSubject<std::monostate>& showVoiceModeInactivity() { return showVoiceModeInactivity_; }
  runtime::PassthroughSubject<std::monostate>& showVoiceModeMaxLimit() { return showVoiceModeMaxLimit_; }

 private:
  runtime::CurrentValueSubject<bool> isVoicePresented_{false};
  runtime::CurrentValueSubject<bool> isCharacterPresented_{false};
  runtime::CurrentValueSubject<bool> isCharactersGridPresented_{false};
  runtime::CurrentValueSubject<bool> isVoiceSettingsPresented_{false};
  runtime::CurrentValueSubject<bool> isFullscreenModeEnabled_{false};
  runtime::CurrentValueSubject<bool> isFittingModeEnabled_{false};
  runtime::PassthroughSubject<std::monostate> showCustomizeZorb_;
  runtime::PassthroughSubject<session::screens::WhatsNewSheet> showWhatsNew_;
  runtime::PassthroughSubject<std::monostate> showVoiceModeInactivity_;
  runtime::PassthroughSubject<std::monostate> showVoiceModeMaxLimit_;
};

}  // namespace zorb::shell
