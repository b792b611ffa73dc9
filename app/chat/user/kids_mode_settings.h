// KidsModeSettings: the family keys: kids mode and its Face ID lock.
// Typed keys over the user's settings file (see user_settings.h for how
// each kind of value is stored); the key texts are the stored ones.
//
//   bool kids = userManager->get(keys::enableKidsMode);
#pragma once

#include "app/chat/user/user_settings.h"

namespace zorb::chat::keys {

inline const BoolSetting enableKidsMode{"enableKidsMode", false};
inline const BoolSetting enableKidsModeFaceID{"enableKidsModeFaceID", false};

}  // namespace zorb::chat::keys
