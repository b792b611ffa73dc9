// VoiceSettings: the voice mode's stored keys: its voice, speed,
// personality, start-up and listening choices and what it has shown.
// Typed keys over the user's settings file (see user_settings.h for how
// each kind of value is stored); the key texts are the stored ones.
//
//   double speed = userManager->get(keys::voiceSpeed);
#pragma once

#include "app/chat/user/user_settings.h"

namespace zorb::chat::keys {

inline const BoolSetting enableVoice{"enableVoice", false};
inline const BoolSetting enableNSFWVoice{"enableNSFWVoice", true};
inline const BoolSetting enableVoiceTextTranscripts{"enableVoiceTextTranscripts", true};
inline const DoubleSetting voiceSpeed{"voiceSpeed", 1.0};
inline const OptionalBoolSetting voiceModeAutoplaySuggestions{"voiceModeAutoplaySuggestions", std::nullopt};
inline const StringSetting voiceModeSelectedVoice{"voiceModeSelectedVoice", ""};
inline const Setting<codec::VoiceModelText> voiceModeModel{"voiceModeModel", models::VoiceModel::orda};
inline const OptionalStringSetting voicePersonalityID{"voicePersonalityID", std::nullopt};
inline const Setting<codec::JsonList<models::VoicePersonality>> customVoicePersonalities{"customVoicePersonalities2", {}};
inline const BoolSetting openAppInVoiceMode{"openAppInVoiceMode", false};
inline const BoolSetting defaultAudioOnStartup{"defaultAudioOnStartup", false};
inline const BoolSetting advancedVoiceModeDisclaimerShown{"advancedVoiceModeDisclaimerShown", false};
inline const BoolSetting enableAdvancedListening{"enableAdvancedListening", false};
inline const BoolSetting objectsHighlightingEnabled{"objectsHighlightingEnabled", false};
inline const BoolSetting showVoiceQualityBanner{"showVoiceQualityBanner", false};
inline const OptionalDoubleSetting lastUserVoiceModeSession{"lastUserVoiceModeSession", std::nullopt};
inline const OptionalBoolSetting hasSeenVoiceModeSwipeEducation{"hasSeenVoiceModeSwipeEducation", std::nullopt};
inline const BoolSetting hasShownTextSpeakFirst{"hasShownTextSpeakFirst", false};

}  // namespace zorb::chat::keys
