// VoiceModeConfig: the dynamic config "voice_mode_config" that switches and
// tunes voice mode: endpoints, texts, timings, the selectable voices and the
// offered personalities. VoicePersonality also holds the user's own custom
// personalities, stored under "customVoicePersonalities2" in the list text
// form.
//
// Plain values. The config applies no defaults: `voices` and `personalities`
// are required, every other field stays absent when missing and is not
// written when absent. A personality reads every key leniently (its id
// defaults to its title) and writes all ten keys, absent ones as null.
//
//   auto config = VoiceModeConfig::fromDynamicConfig(value, log);
//   auto offered = filterVoicePersonalities(settings, config->personalities);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/models/hasher.h"
#include "app/models/model_logger.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::models {

struct VoicePreset {
  std::optional<std::string> systemIcon;
  std::optional<std::string> customIcon;
  std::string title;
  std::string prompt;

  static VoicePreset decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  friend bool operator==(const VoicePreset&, const VoicePreset&) = default;
};

struct VoicePersonality {
  std::optional<std::string> id;
  bool isCustom = false;
  std::string title;
  std::string prompt;
  std::optional<std::string> image;
  std::optional<std::string> icon;
  std::optional<bool> mature;
  std::optional<bool> kids;
  std::optional<bool> enableSearch;
  std::optional<std::vector<VoicePreset>> presets;

  // Splits the prompt once at " - " into a title and the text; no title
  // unless exactly two non-empty pieces result.
  std::pair<std::optional<std::string>, std::string> promptParts() const;

  std::string rawValue() const;
  static std::optional<VoicePersonality> fromRawValue(std::string_view text);

  static VoicePersonality decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  friend bool operator==(const VoicePersonality&, const VoicePersonality&) = default;
};

struct VoiceModeConfig {
  struct Voice {
    std::string id;
    std::string name;
    std::string description;
    std::optional<std::string> prompt;
    std::optional<bool> disablePersonalities;

    static Voice decode(const foundation::Decoder& decoder);
    void encode(foundation::Encoder& encoder) const;
    friend bool operator==(const Voice&, const Voice&) = default;
    void hashInto(Hasher& h) const {
      h.combine(id);
      h.combine(name);
      h.combine(description);
      h.combine(prompt);
      h.combine(disablePersonalities);
    }
  };

  std::optional<std::string> alphaTestKey;
  std::optional<std::string> apiKey;
  std::optional<std::string> voiceUrl;
  std::optional<std::string> stagingVoiceUrl;
  std::optional<std::string> voiceCookieUrl;
  std::optional<bool> enableVoiceMode;
  std::optional<std::string> betaLabel;
  std::vector<Voice> voices;
  std::vector<VoicePersonality> personalities;
  std::optional<bool> debugMode;
  std::optional<std::int64_t> nonInterruptionWindow;
  std::optional<std::string> liveKitTokenURL;
  std::optional<bool> allowCustomPrompt;
  std::optional<double> inactivityTimeoutSeconds;
  std::optional<std::string> busyMessage;
  std::optional<bool> forceEnableVoiceMode;
  std::optional<std::string> rateLimitMessage;
  std::optional<std::int64_t> voiceModePlacement;
  std::optional<double> maxExportSeconds;
  std::optional<bool> reconnectWithConversationId;
  std::optional<bool> showTextResponses;
  std::optional<bool> showNSFWToggle;
  std::optional<bool> showKidsToggle;
  std::optional<bool> showDebugView;
  std::optional<bool> skipNonInterruptionWindow;
  std::optional<bool> enableSearch;
  std::optional<bool> enableVision;

  // The longest exported recording, 135 seconds unless the config says.
  double maxExportSecondsOrDefault() const { return maxExportSeconds.value_or(135.0); }

  // None after a level-2 line when the value is not a JSON object or does
  // not decode.
  static std::optional<VoiceModeConfig> fromDynamicConfig(const foundation::Json& value,
                                                          const ModelLogger& log);

  static VoiceModeConfig decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

// The user's settings and age as far as the personality filter reads them.
struct VoicePersonalitySettings {
  bool enableKidsMode = false;
  bool enableNSFWVoice = true;
  std::optional<std::int64_t> birthYear;
  std::int64_t currentYear = 0;  // Gregorian year now, for the age check
};

// Kids mode offers the kids personalities when there are any; mature ones are
// offered only with the mature setting on and an age that is unknown or at
// least 18.
std::vector<VoicePersonality> filterVoicePersonalities(const VoicePersonalitySettings& settings,
                                                       const std::vector<VoicePersonality>& all);

// Whether voice mode can start as far as the config decides: a config that
// forces it on, else the user's "enableVoice" setting with the config's
// `enableVoiceMode` (absent counts as off).
bool voiceModeEnabledByConfig(const std::optional<VoiceModeConfig>& config, bool enableVoiceSetting);

// The selected personality: the first of the config's personalities, then
// the user's custom ones, whose id equals the stored id; else the config's
// first personality; else a built-in one titled "Default".
VoicePersonality selectedVoicePersonality(const std::optional<VoiceModeConfig>& config,
                                          const std::vector<VoicePersonality>& customPersonalities,
                                          const std::optional<std::string>& storedPersonalityID);

// True when `currentYear - birthYear` is at least `minimumAge`.
constexpr bool birthYearMeetsMinimumAge(std::int64_t minimumAge, std::int64_t birthYear,
                                        std::int64_t currentYear) {
  return currentYear - birthYear >= minimumAge;
}

}  // namespace zorb::models
