// ChatSettings: the chat's stored keys: the chosen model, the custom
// instructions, dictation and the dismissed what's-new sheets.
// Typed keys over the user's settings file (see user_settings.h for how
// each kind of value is stored); the key texts are the stored ones.
//
//   bool dictation = userManager->get(keys::enableDictation);
#pragma once

#include "app/chat/user/user_settings.h"

namespace zorb::chat::keys {

inline const OptionalStringSetting selectedModelID{"selectedModelID", std::nullopt};
inline const BoolSetting hasSetModelToAuto{"hasSetModelToAuto", false};
inline const BoolSetting enableCustomize{"enableCustomize", false};
inline const OptionalStringSetting customPersonalityID{"customPersonalityID", std::nullopt};
inline const StringSetting customPersonalityPrompt{"customPersonalityPrompt", ""};
inline const Setting<codec::JsonList<std::string>> dismissedWhatsNewSheetIDs{"dismissedWhatsNewSheetIDs", {}};
inline const BoolSetting showShareButtonInSidebar{"showShareButtonInSidebar", true};
inline const BoolSetting enableDictation{"enableDictation", false};
// Written directly on the store.
inline const StringSetting availableModels{"availableModels", ""};

}  // namespace zorb::chat::keys
