/*
 * Turns the voice mode config, its voices, personalities and presets into JSON and back, and
 * answers what callers ask of them: whether voice mode may start, which personality is selected
 * and which ones are offered. The config goes through one visitor over its fields in both
 * directions, while the smaller records name their keys by hand in decode and again in encode, so
 * a key changed in one must change in the other. The free functions at the end work from their
 * arguments alone and keep no state between calls.
 */
#include "app/models/voice_mode_config.h"

#include "app/models/json_records.h"
#include "platform/foundation/json_coding.h"

namespace zorb::models {

using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

VoicePreset VoicePreset::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  VoicePreset p;
  p.systemIcon = d.optional<std::string>("systemIcon");
  p.customIcon = d.optional<std::string>("customIcon");
  // A preset needs its title and prompt to decode; either icon may be missing, and encode then
  // leaves its key out.
  p.title = d.require<std::string>("title");
  p.prompt = d.require<std::string>("prompt");
  return p;
}

void VoicePreset::encode(foundation::Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.setIfPresent("systemIcon", systemIcon);
  e.setIfPresent("customIcon", customIcon);
  e.set("title", title);
  e.set("prompt", prompt);
}

std::pair<std::optional<std::string>, std::string> VoicePersonality::promptParts() const {
  static constexpr std::string_view kSeparator = " - ";
  // Only the first separator counts. For "Chef - Be brief - please", `at` is 4, the head is "Chef"
  // and the tail starts at 4 + 3 = 7, giving "Be brief - please".
  const auto at = prompt.find(kSeparator);
  if (at != std::string::npos) {
    std::string head = prompt.substr(0, at);
    std::string tail = prompt.substr(at + kSeparator.size());
    // A prompt such as " - Be brief" has an empty head, so it falls through and comes back whole,
    // separator included.
    if (!head.empty() && !tail.empty()) return {std::move(head), std::move(tail)};
  }
  return {std::nullopt, prompt};
}

std::string VoicePersonality::rawValue() const { return rawTextOf(*this); }

std::optional<VoicePersonality> VoicePersonality::fromRawValue(std::string_view text) {
  return recordFromRawValue<VoicePersonality>(text);
}

VoicePersonality VoicePersonality::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  VoicePersonality p;
  p.isCustom = d.valueOr<bool>("isCustom", false);
  p.title = d.valueOr<std::string>("title", "");
  p.id = d.optional<std::string>("id");
  // Must follow the read of `title`, which stands in for a missing id. With neither key present
  // the id becomes an empty string, so a decoded personality always holds some id, and encode
  // writes it out as if it had been given.
  if (!p.id) p.id = p.title;
  p.prompt = d.valueOr<std::string>("prompt", "");
  p.image = d.optional<std::string>("image");
  p.icon = d.optional<std::string>("icon");
  p.mature = d.optional<bool>("mature");
  p.kids = d.optional<bool>("kids");
  p.enableSearch = d.optional<bool>("enableSearch");
  p.presets = d.optional<std::vector<VoicePreset>>("presets");
  return p;
}

void VoicePersonality::encode(foundation::Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.setOrNull("id", id);
  e.set("isCustom", isCustom);
  e.set("title", title);
  e.set("prompt", prompt);
  e.setOrNull("image", image);
  e.setOrNull("icon", icon);
  e.setOrNull("mature", mature);
  e.setOrNull("kids", kids);
  e.setOrNull("enableSearch", enableSearch);
  e.setOrNull("presets", presets);
}

VoiceModeConfig::Voice VoiceModeConfig::Voice::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  Voice v;
  v.id = d.require<std::string>("id");
  v.name = d.require<std::string>("name");
  v.description = d.require<std::string>("description");
  v.prompt = d.optional<std::string>("prompt");
  v.disablePersonalities = d.optional<bool>("disablePersonalities");
  return v;
}

void VoiceModeConfig::Voice::encode(foundation::Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("id", id);
  e.set("name", name);
  e.set("description", description);
  e.setIfPresent("prompt", prompt);
  e.setIfPresent("disablePersonalities", disablePersonalities);
}

// The fields in their order, read and written by one list so that the two
// directions cannot drift apart.
template <class Config, class Visit>
void visitVoiceModeFields(Config& c, Visit&& visit) {
  // Decode passes a mutable config and encode a const one, so the visitor receives writable or
  // read-only references from the same list. A member added to the struct but not listed here is
  // neither read nor written.
  visit("alphaTestKey", c.alphaTestKey);
  visit("apiKey", c.apiKey);
  visit("voiceUrl", c.voiceUrl);
  visit("stagingVoiceUrl", c.stagingVoiceUrl);
  visit("voiceCookieUrl", c.voiceCookieUrl);
  visit("enableVoiceMode", c.enableVoiceMode);
  visit("betaLabel", c.betaLabel);
  visit("voices", c.voices);
  visit("personalities", c.personalities);
  visit("debugMode", c.debugMode);
  visit("nonInterruptionWindow", c.nonInterruptionWindow);
  visit("liveKitTokenURL", c.liveKitTokenURL);
  visit("allowCustomPrompt", c.allowCustomPrompt);
  visit("inactivityTimeoutSeconds", c.inactivityTimeoutSeconds);
  visit("busyMessage", c.busyMessage);
  visit("forceEnableVoiceMode", c.forceEnableVoiceMode);
  visit("rateLimitMessage", c.rateLimitMessage);
  visit("voiceModePlacement", c.voiceModePlacement);
  visit("maxExportSeconds", c.maxExportSeconds);
  visit("reconnectWithConversationId", c.reconnectWithConversationId);
  visit("showTextResponses", c.showTextResponses);
  visit("showNSFWToggle", c.showNSFWToggle);
  visit("showKidsToggle", c.showKidsToggle);
  visit("showDebugView", c.showDebugView);
  visit("skipNonInterruptionWindow", c.skipNonInterruptionWindow);
  visit("enableSearch", c.enableSearch);
  visit("enableVision", c.enableVision);
}

namespace {
// Sorts members at compile time: the specialization below matches a std::optional of any type, and
// this primary template answers false for the rest.
template <class T>
inline constexpr bool kIsOptional = false;
template <class T>
inline constexpr bool kIsOptional<std::optional<T>> = true;
}  // namespace

VoiceModeConfig VoiceModeConfig::decode(const foundation::Decoder& decoder) {
  KeyedDecoder d(decoder);
  VoiceModeConfig c;
  visitVoiceModeFields(c, [&d](std::string_view key, auto& field) {
    using T = std::decay_t<decltype(field)>;
    // The type must be decayed first, since decltype of `field` is a reference and would never
    // match the optional specialization. The branch is chosen with `if constexpr` because each
    // assignment compiles only for its own kind of member.
    if constexpr (kIsOptional<T>) {
      field = d.optional<typename T::value_type>(key);
    } else {
      field = d.require<T>(key);
    }
  });
  return c;
}

void VoiceModeConfig::encode(foundation::Encoder& encoder) const {
  KeyedEncoder e(encoder);
  visitVoiceModeFields(*this, [&e](std::string_view key, const auto& field) {
    using T = std::decay_t<decltype(field)>;
    if constexpr (kIsOptional<T>) {
      e.setIfPresent(key, field);
    } else {
      // Only an optional can be absent, so an empty `voices` or `personalities` list still gets
      // its key, which decode requires.
      e.set(key, field);
    }
  });
}

std::optional<VoiceModeConfig> VoiceModeConfig::fromDynamicConfig(const Json& value,
                                                                  const ModelLogger& log) {
  return readDynamicConfig<VoiceModeConfig>(
      value,
      {.invalidObjectPrefix = "Invalid VoiceModeConfig JSON object: ",
       .decodeFailurePrefix = "Could not decode dynamic config: ",
       .decodeFailureLevel = kLogError,
       .logsSerializationFailure = true},
      log);
}

bool voiceModeEnabledByConfig(const std::optional<VoiceModeConfig>& config, bool enableVoiceSetting) {
  if (!config) return false;
  // Tested before the user's setting, so a forced config wins even when that setting is off or
  // `enableVoiceMode` is false. Without a force flag both must be on: a setting of true with
  // `enableVoiceMode` absent gives false.
  if (config->forceEnableVoiceMode.value_or(false)) return true;
  return enableVoiceSetting && config->enableVoiceMode.value_or(false);
}

VoicePersonality selectedVoicePersonality(const std::optional<VoiceModeConfig>& config,
                                          const std::vector<VoicePersonality>& customPersonalities,
                                          const std::optional<std::string>& storedPersonalityID) {
  // This guard matters because two absent optionals compare equal: without it, a personality with
  // no id would match a user who has stored no choice.
  if (storedPersonalityID) {
    if (config) {
      for (const auto& p : config->personalities) {
        if (p.id == storedPersonalityID) return p;
      }
    }
    for (const auto& p : customPersonalities) {
      if (p.id == storedPersonalityID) return p;
    }
  }
  // Also reached when a stored id matches nothing, so a choice whose personality has gone falls
  // back to the config's first. Custom personalities are found only by id and never serve as a
  // fallback.
  if (config && !config->personalities.empty()) return config->personalities.front();
  VoicePersonality fallback;
  fallback.id = "Default";
  fallback.title = "Default";
  return fallback;
}

std::vector<VoicePersonality> filterVoicePersonalities(const VoicePersonalitySettings& settings,
                                                       const std::vector<VoicePersonality>& all) {
  if (settings.enableKidsMode) {
    std::vector<VoicePersonality> kids;
    for (const auto& p : all) {
      // An absent `kids` flag counts as false, so only personalities marked for kids are
      // collected.
      if (p.kids.value_or(false)) kids.push_back(p);
    }
    if (!kids.empty()) return kids;
  }
  if (settings.enableNSFWVoice) {
    // The presence test comes first because the next line dereferences the year. Only years are
    // compared: with a birth year of 2008, 2025 gives 17 and fails, while 2026 gives 18 and
    // passes. A `currentYear` left at 0 gives a negative age and fails.
    if (!settings.birthYear ||
        birthYearMeetsMinimumAge(18, *settings.birthYear, settings.currentYear)) {
      return all;
    }
  }
  std::vector<VoicePersonality> safe;
  for (const auto& p : all) {
    // A personality without a `mature` flag is kept, and the list keeps its order.
    if (!p.mature.value_or(false)) safe.push_back(p);
  }
  return safe;
}

}  // namespace zorb::models
