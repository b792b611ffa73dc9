// UserStateSource: the user's stored chat settings as the chat view model
// and the composer read them (voice-mode start, adult voice content, kids
// mode, the selected model, the birth year, the last conversation, haptics
// and dictation) and the satisfaction points it adjusts, plus the age
// check's birth-year rules. It is the chat view model's view of the app's
// user manager (`UserManager` in app/chat/user, the one user manager, which
// derives from it and keeps these fields in step with the stored settings
// and fills the rules);
// a bare one, as tests make, has the age check read `birthYear` alone, and
// an unknown age meets no minimum age.
//
// Lives on the main loop; a plain holder.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/models/analytics_config.h"
#include "app/models/user_profile.h"
#include "app/models/zorb_language_model.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::chat {

struct UserStateSource {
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
  // Stored settings "hapticFeedbackGeneral" and "enableDictation".
  bool hapticFeedbackGeneral = true;
  bool enableDictation = false;
  // Whether the voice entry is on (forced by the remote configuration, else
  // the stored setting with the voice configuration); absent: off. The
  // composer adds its own rules (no temporary chat, a signed-in account,
  // nothing typed).
  std::function<bool()> voiceModeEntryEnabled;

  // ---- The age check's birth-year rules ----
  // Applies the stored anonymous birth year to a profile without one.
  std::function<void()> adoptAnonymousBirthYear;
  // Whether the user's birth year meets `minimumAge`; absent: whether
  // `birthYear` does (meetsMinimumAgeInYear).
  std::function<bool(std::int64_t minimumAge)> meetsMinimumAge;
  // Each birth year entered in the age check, or none when the check ends
  // without an entry (closed, switched off, its own check failed).
  runtime::PassthroughSubject<std::optional<int>> birthYearEntries;

  // Adds to the satisfaction score; the app's score keeper when it has set
  // one (the stored score and its rating prompt), else this field.
  void addUserSatisfactionPoints(std::int64_t points) {
    if (satisfactionScoreKeeper) return satisfactionScoreKeeper(points);
    userSatisfactionPoints += points;
  }
  std::function<void(std::int64_t points)> satisfactionScoreKeeper;

  // The age check's verdict in `currentYear`: the rule when the user manager
  // set one, else by `birthYear`. An unknown birth year meets no minimum age.
  bool meetsMinimumAgeInYear(std::int64_t minimumAge, int currentYear) const;
};

// Whether someone born in `birthYear` is at least `minimumAge` in `currentYear`.
inline bool birthYearMeetsMinimumAge(int minimumAge, int birthYear, int currentYear) {
  return currentYear - birthYear >= minimumAge;
}

inline bool UserStateSource::meetsMinimumAgeInYear(std::int64_t minimumAge, int currentYear) const {
  if (meetsMinimumAge) return meetsMinimumAge(minimumAge);
  return birthYear && static_cast<std::int64_t>(currentYear) - *birthYear >= minimumAge;
}

}  // namespace zorb::chat
