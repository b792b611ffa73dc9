// PrivacySettings: the data-control and personalisation keys:
// model improvement, personalisation and memory.
// Typed keys over the user's settings file (see user_settings.h for how
// each kind of value is stored); the key texts are the stored ones.
//
//   bool memory = userManager->get(keys::enableMemory);
#pragma once

#include "app/chat/user/user_settings.h"

namespace zorb::chat::keys {

inline const BoolSetting enableImproveModel{"enableImproveModel", true};
inline const BoolSetting enableVanePersonalization{"enableVanePersonalization", true};
inline const BoolSetting enableMemory{"enableMemory", true};
inline const BoolSetting hasSetPersonalizationToggle{"hasSetPersonalizationToggle", false};
inline const BoolSetting vanePersonalizationCalled{"vanePersonalizationCalled", false};
inline const BoolSetting vaneLoginHasWritePermissions{"vaneLoginHasWritePermissions2", false};

}  // namespace zorb::chat::keys
