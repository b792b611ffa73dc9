// CompanionSettings: the companions' stored keys: which is chosen,
// the last one met, relationship points, promos and their conversations.
// Typed keys over the user's settings file (see user_settings.h for how
// each kind of value is stored); the key texts are the stored ones.
//
//   std::int64_t exp = userManager->get(keys::relationshipExp);
#pragma once

#include "app/chat/user/user_settings.h"

namespace zorb::chat::keys {

inline const BoolSetting enableCharacters{"enableCharacters", true};
inline const BoolSetting enableBadPelko{"enableBadPelky", false};
inline const BoolSetting charactersPromoDismissed{"charactersPromoDismissed", false};
inline const BoolSetting domricPromoDismissed{"domricPromoDismissed", false};
inline const BoolSetting avatarsIntroPromoDismissed{"avatarsIntroPromoDismissed", false};
inline const BoolSetting domricWaitlisted{"domricWaitlisted", false};
// Their values are JSON trees, so the two are defined in user_settings.cpp.
extern const Setting<codec::OptionalJsonText> lastConversationAvatar;
extern const Setting<codec::OptionalJsonText> lastCompanion;
inline const Setting<codec::AppScreenStateText> lastCompanionState{"lastCompanionState",
                                                                   models::AppScreenState::companionCall};
inline const IntSetting relationshipExp{"relationshipExp", 20};
inline const IntSetting domricRelationshipExp{"domricRelationshipExp", 20};
inline const BoolSetting hasTappedOnCompanionsTab{"hasTappedOnCompanionsTab", false};
inline const BoolSetting hasSeenCompanion{"hasSeenCompanion", false};
inline const Setting<codec::JsonList<models::FriendConversation>> friendsConversations{"friendsConversations", {}};
inline const BoolSetting companionsNotifcationsEnabled{"companionsNotifcationsEnabled", true};
inline const Setting<codec::OptionalStringJsonText> assetBundleVersionLoaded{"assetBundleLoaded", std::nullopt};
// Written directly on the store.
inline const StringSetting selectedCharacter{"selectedCharacter", ""};
inline constexpr std::string_view kLastSelectedCustomAvatarSystemPromptId = "lastSelectedCustomAvatarSystemPromptId";

}  // namespace zorb::chat::keys
