/*
 * Maps companion and search enumerations to their raw texts and back, picks a search language for
 * a device language, and reads a companion follow-up from a JSON dictionary. The raw-value
 * functions index tables by enumerator position, and lookup reverses that with a linear search.
 */
#include "app/models/companion_models.h"

#include <array>
#include <utility>

#include "platform/foundation/json_document.h"

namespace zorb::models {

namespace {

// The order must match BraveLanguageCode, since the enumerator's number is the index: zh_hans is 5
// and gives "zh-hans". Inserting a code in only one of the two shifts the texts after it.
constexpr std::array<std::string_view, 50> kCodes{
    "ar", "eu", "bn", "bg", "ca", "zh-hans", "zh-hant", "hr", "cs", "da",
    "nl", "en", "en-gb", "et", "fi", "fr", "gl", "de", "gu", "he",
    "hi", "hu", "is", "it", "jp", "kn", "ko", "lv", "lt", "ms",
    "ml", "mr", "nb", "pl", "pt-br", "pt-pt", "pa", "ro", "ru", "sr",
    "sk", "sl", "es", "sv", "ta", "te", "th", "tr", "uk", "vi"};

// Whole identifiers are compared, with no trimming of a region, which is why "zh-TW" has its own
// row beside "zh".
constexpr std::array<std::pair<std::string_view, std::string_view>, 19> kLanguageToCode{{
    {"ar", "ar"}, {"de", "de"}, {"en", "en"}, {"es", "es"}, {"fr", "fr"},
    {"id", "en"}, {"it", "it"}, {"ja", "jp"}, {"ko", "ko"}, {"nl", "nl"},
    {"pl", "pl"}, {"pt", "pt-pt"}, {"ru", "ru"}, {"sv", "sv"}, {"tr", "tr"},
    {"uk-UA", "uk"}, {"vi", "vi"}, {"zh", "zh-hans"}, {"zh-TW", "zh-hant"},
}};

// Kept in the order of CompanionPresentationSource, for the same reason as kCodes.
constexpr std::array<std::string_view, 11> kSources{
    "avatarPresets", "popupBanner", "avatarPresetsVoiceMode", "sidebar",
    "voiceSettings", "voiceOrChatButton", "avatarBanner", "avatarBannerDomric",
    "deepLink", "settingsTryCompanions", "companionsTab"};

template <class E, std::size_t N>
std::optional<E> lookup(const std::array<std::string_view, N>& table, std::string_view raw) {
  // The cast is valid only while E numbers its enumerators from zero without gaps.
  for (std::size_t i = 0; i < N; ++i) {
    if (table[i] == raw) return static_cast<E>(i);
  }
  return std::nullopt;
}

std::optional<std::string> textAt(const foundation::Json& dictionary, const char* key) {
  auto it = dictionary.find(key);
  // A value of another type counts as missing, so a numeric followupId gives none, not an error.
  if (it == dictionary.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::string_view BraveLanguage::rawValue(BraveLanguageCode code) {
  return kCodes[static_cast<std::size_t>(code)];
}

std::optional<BraveLanguage::BraveLanguageCode> BraveLanguage::fromRawValue(std::string_view raw) {
  return lookup<BraveLanguageCode>(kCodes, raw);
}

std::string_view BraveLanguage::code(std::string_view languageIdentifier) {
  for (const auto& [language, code] : kLanguageToCode) {
    if (language == languageIdentifier) return code;
  }
  return "en";
}

std::optional<CompanionFollowup> CompanionFollowup::fromDictionary(const foundation::Json& dictionary) {
  // The object test comes first so that textAt only ever searches an object.
  if (!dictionary.is_object() || dictionary.empty()) return std::nullopt;
  auto companionId = textAt(dictionary, "companionId");
  if (!companionId) return std::nullopt;
  return CompanionFollowup{*companionId, textAt(dictionary, "followupId"),
                           textAt(dictionary, "startMessage"), textAt(dictionary, "backgroundStory")};
}

std::string_view rawValue(CompanionPresentationSource source) {
  return kSources[static_cast<std::size_t>(source)];
}

std::optional<CompanionPresentationSource> companionPresentationSourceFromRawValue(
    std::string_view raw) {
  return lookup<CompanionPresentationSource>(kSources, raw);
}

}  // namespace zorb::models
