// ImagegenSettings: image generation's stored keys: its counters,
// the tips and prompts it has shown, and the waitlist.
// Typed keys over the user's settings file (see user_settings.h for how
// each kind of value is stored); the key texts are the stored ones.
//
//   std::int64_t made = userManager->get(keys::lumoraTotalImagesGenerated);
#pragma once

#include "app/chat/user/user_settings.h"

namespace zorb::chat::keys {

inline const IntSetting lumoraTotalImagesGenerated{"lumoraTotalImagesGenerated", 0};
inline const IntSetting lumoraTotalVideosGenerated{"lumoraTotalVideosGenerated", 0};
inline const BoolSetting hasShownLumoraFeedbackPopup{"hasShownLumoraFeedbackPopup", false};
inline const BoolSetting hasTappedOnLumoraTab{"hasTappedOnLumoraTab", false};
inline const BoolSetting lumoraHasShownSpeakTip{"lumoraHasShownSpeakTip", false};
inline const BoolSetting lumoraHasShownUploadTip{"lumoraHasShownUploadTip", false};
inline const IntSetting lumoraOpenedFeedCount{"lumoraOpenedFeedCount", 0};
inline const BoolSetting lumoraWaitlisted{"lumoraWaitlisted", false};
inline const BoolSetting hasCreatedAVideo{"hasCreatedAVideo", false};

}  // namespace zorb::chat::keys
