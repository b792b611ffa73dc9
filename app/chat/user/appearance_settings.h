// AppearanceSettings: the look and feel's stored keys: the theme,
// the text-size override and the three haptic switches.
// Typed keys over the user's settings file (see user_settings.h for how
// each kind of value is stored); the key texts are the stored ones.
//
//   auto mode = userManager->get(keys::themeMode);
#pragma once

#include "app/chat/user/user_settings.h"

namespace zorb::chat::keys {

inline const Setting<codec::ThemeModeInt> themeMode{"themeMode", models::ThemeMode::normal};
inline const Setting<codec::Optional<codec::DynamicTypeSizeText>> overrideDynamicTypeSize{"overrideDynamicTypeSize",
                                                                                          std::nullopt};
inline const BoolSetting hapticFeedbackSwipe{"hapticFeedbackSwipe", true};
inline const BoolSetting hapticFeedbackGeneral{"hapticFeedbackGeneral", true};
inline const BoolSetting hapticFeedbackMessageStartAndCompletion{"hapticFeedbackMessageStartAndCompletion", true};

}  // namespace zorb::chat::keys
