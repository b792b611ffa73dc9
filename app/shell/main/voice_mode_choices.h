// VoiceModeChoices: what the voice screens offer and recall: the
// personalities of the voice mode config and whether a custom prompt is
// allowed (read again on each personalities update), and the names of the
// last voice and companion (following the stored choices, and set anew by
// each voice start).
//
// Lives on the main loop; owned by the main view model.
//
//   choices.previousVoiceName().sink([&](const std::optional<std::string>& name) { ... });
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/models/voice_mode_config.h"
#include "app/shell/main/main_context.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::shell {

class VoiceModeChoices {
 public:
  explicit VoiceModeChoices(const MainContext& context) : context_(context) {}

  const runtime::CurrentValuePublisher<std::vector<models::VoicePersonality>>& personalities() const {
    return personalities_;
  }
  // None before the first personalities update.
  const runtime::CurrentValuePublisher<std::optional<bool>>& allowCustomPrompt() const { return allowCustomPrompt_; }
  const runtime::CurrentValuePublisher<std::optional<std::string>>& previousVoiceName() const {
    return previousVoiceName_;
  }
  const runtime::CurrentValuePublisher<std::optional<std::string>>& previousAvatarName() const {
    return previousAvatarName_;
  }

  // Follows the stored voice and companion choices (each change read on a
  // later turn of the loop), and reads both names once now.
  void subscribe();
  // Reads the personalities and the custom-prompt switch from the config;
  // without a config: none and false.
  void updatePersonalities();
  // The names of a voice session that starts now: the stored voice, or the
  // config's first one when it offers no such voice; the selected
  // companion's.
  void nameStartedSession();

 private:
  // The stored voice's name when the config offers it; none otherwise.
  void updatePreviousVoiceName();
  // The selected companion's name; none without companion objects.
  void updatePreviousAvatarName();

  const MainContext& context_;
  runtime::CurrentValueSubject<std::vector<models::VoicePersonality>> personalities_{{}};
  runtime::CurrentValueSubject<std::optional<bool>> allowCustomPrompt_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> previousVoiceName_{std::nullopt};
  runtime::CurrentValueSubject<std::optional<std::string>> previousAvatarName_{std::nullopt};
  runtime::CancellableSet cancellables_;
};

}  // namespace zorb::shell
