// VoiceUserSettings: the user's stored settings and choices as the voice
// screens read and change them: the settings the screens show, the
// selected personality with its presets, the selected voice, the user
// manager of the settings sheet, the age check, the voice-mode disclaimer
// and fresh ids for custom personalities. An empty member reads as none.
//
// Lives on the main loop, inside VoiceScreenEnvironment (`env->user`).
//
//   env->user.voicePersonalityID = [&] { return stored.personality(); };
//   env->user.setVoicePersonalityID = [&](std::optional<std::string> id) { stored.setPersonality(id); };
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/models/voice_mode_config.h"
#include "app/voice/screen/voice_companion_services.h"

namespace zorb::chat {
class UserManager;
}

namespace zorb::voice {

// The stored settings the voice screens read.
struct VoiceScreenSettings {
  bool enableCharacters = true;
  std::optional<VoiceCompanionCharacter> lastConversationAvatar;
  bool enableKidsMode = false;
  bool enableNSFWVoice = true;
  std::optional<int> birthYear;
};

struct VoiceUserSettings {
  std::function<VoiceScreenSettings()> settings;
  // The user's stored settings (none: the sheet shows nothing it would store).
  std::shared_ptr<chat::UserManager> userManager;
  // The stored voice personality id (absent: none chosen) and its setter.
  std::function<std::optional<std::string>()> voicePersonalityID;
  std::function<void(std::optional<std::string>)> setVoicePersonalityID;
  // The presets of the selected voice personality (none: it has no list).
  std::function<std::optional<std::vector<models::VoicePreset>>()> selectedPersonalityPresets;
  // The stored name of the selected voice ("" when none).
  std::function<std::string()> voiceModeSelectedVoice;
  // Asks for the birth year and runs `verified` once an 18+ year is entered.
  std::function<void(std::function<void()> verified)> waitForBirthYear18;
  // The voice-mode disclaimer was seen; stores the user's setting.
  std::function<void()> setAdvancedVoiceModeDisclaimerShown;
  // A fresh upper-case UUID for a new custom personality; a random one
  // when empty.
  std::function<std::string()> newUUID;
};

}  // namespace zorb::voice
