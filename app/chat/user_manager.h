// UserManager: the user's stored chat settings as the chat view model reads
// them (voice-mode start, adult voice content, kids mode, the selected
// model, the birth year, the last conversation) and the satisfaction points
// it adjusts. The app shell keeps it in step with the stored settings.
//
// Lives on the main loop; a plain holder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/models/analytics_config.h"
#include "app/models/user_profile.h"
#include "app/models/zorb_language_model.h"
#include "platform/runtime/current_value_subject.h"

namespace zorb::chat {

struct UserManager {
  bool openAppInVoiceMode = false;
  bool enableNSFWVoice = false;
  bool enableKidsMode = false;
  models::ZorbLanguageModel selectedModel;
  std::optional<int> birthYear;
  std::optional<std::string> lastConversationId;
  std::int64_t userSatisfactionPoints = 0;
  // The signed-in user's profile; none before sign-in.
  runtime::CurrentValueSubject<std::optional<models::UserProfile>> userProfile{std::nullopt};
  // The profile kept from the last session.
  std::optional<models::UserProfile> cachedProfile;
  // The models the user can pick from.
  runtime::CurrentValueSubject<models::AvailableModels> availableModels{models::AvailableModels{}};

  // The current profile: the signed-in one, else the cached one, else an
  // empty profile.
  models::UserProfile currentProfile() const {
    if (auto p = userProfile.value()) return *p;
    return cachedProfile.value_or(models::UserProfile{});
  }

  void addUserSatisfactionPoints(std::int64_t points) { userSatisfactionPoints += points; }
};

// Whether someone born in `birthYear` is at least `minimumAge` in `currentYear`.
inline bool birthYearMeetsMinimumAge(int minimumAge, int birthYear, int currentYear) {
  return currentYear - birthYear >= minimumAge;
}

}  // namespace zorb::chat
