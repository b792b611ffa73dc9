// Small companion and search models: the search languages of the Brave
// search service with the mapping from a device language, the follow-up a
// companion sends in a push notification, and where a companion session was
// opened from.
//
// Plain values; enumerations compare and hash by raw value and build only
// from an exact raw value.
//
//   auto code = BraveLanguage::code("zh-TW");             // "zh-hant"
//   auto followup = CompanionFollowup::fromDictionary(userInfo);
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct BraveLanguage {
  enum class BraveLanguageCode {
    ar, eu, bn, bg, ca, zh_hans, zh_hant, hr, cs, da, nl, en, en_gb, et, fi, fr, gl,
    de, gu, he, hi, hu, is, it, jp, kn, ko, lv, lt, ms, ml, mr, nb, pl, pt_br, pt_pt,
    pa, ro, ru, sr, sk, sl, es, sv, ta, te, th, tr, uk, vi,
  };

  static std::string_view rawValue(BraveLanguageCode code);
  static std::optional<BraveLanguageCode> fromRawValue(std::string_view raw);
  // The search language for a device language identifier; "en" for any
  // identifier outside the mapping.
  static std::string_view code(std::string_view languageIdentifier);
};

struct CompanionFollowup {
  std::string companionId;
  std::optional<std::string> followupId;
  std::optional<std::string> startMessage;
  std::optional<std::string> backgroundStory;

  // None when the dictionary is empty or has no text "companionId"; the other
  // fields are taken only when they are texts.
  static std::optional<CompanionFollowup> fromDictionary(const foundation::Json& dictionary);
};

enum class CompanionPresentationSource {
  avatarPresets,
  popupBanner,
  avatarPresetsVoiceMode,
  sidebar,
  voiceSettings,
  voiceOrChatButton,
  avatarBanner,
  avatarBannerDomric,
  deepLink,
  settingsTryCompanions,
  companionsTab,
};

std::string_view rawValue(CompanionPresentationSource source);
std::optional<CompanionPresentationSource> companionPresentationSourceFromRawValue(
    std::string_view raw);

}  // namespace zorb::models
