// AvatarConfig: the whole companion configuration, the value of the dynamic
// config "avatar_config_domric": characters, music, animation-generation
// overrides, prompts, relationship settings, the older outfit catalogue and
// the request paths, with the lookups the app uses to find a character's
// entries.
//
// Coding rules shared by every companion configuration record: one JSON key
// per field, named as the field; unknown keys are ignored; a required field
// must be present, non-null and of its type; an optional field may be
// absent or null (both read as unset); integers must be integral and fit
// their width (64 bits, or 32 where a field says so); a failure anywhere
// fails the whole record and every record holding it (a list is never read
// in part). Writing leaves unset optionals out. Errors name the coding path.
//
// Plain value; any thread.
//   auto config = readDynamicConfigRecord<AvatarConfig>(client.getDynamicConfig("avatar_config_domric"),
//                                                       DynamicConfigMessages::forRemoteConfiguration("AvatarConfig"));
//   if (config) config->character("mirel");
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/companions/config/avatar_prompt.h"
#include "app/companions/config/legacy_outfits.h"
#include "app/companions/config/relationship_progression.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::companions {

struct AvatarCharacter {
  std::int64_t version = 0;
  std::string id;
  std::string name;
  std::string imageName;
  std::string voiceId;
  std::optional<std::string> bubbleText;
  std::int64_t characterSceneId = 0;
  std::string sharingText;
  std::optional<bool> nsfw;
  std::optional<std::string> about;

  static AvatarCharacter decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  friend bool operator==(const AvatarCharacter&, const AvatarCharacter&) = default;
};

struct AvatarEndpoints {
  std::int64_t version = 0;
  std::string avatarDetectActions;
  std::string bgChange;
  std::string romanceMeter;
  std::string bgMusic;
  std::string bgImages;

  static AvatarEndpoints decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct AvatarMusic {
  std::int64_t version = 0;
  std::vector<std::string> tracks;
  std::string avatarId;

  static AvatarMusic decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct AvatarGenerationSetting {
  std::int64_t version = 0;
  std::string avatarId;
  std::optional<std::int64_t> denoiseStepsBody;
  std::optional<float> cfgBody;
  std::optional<float> cfgFace;
  std::optional<std::int32_t> animationStyle;
  std::optional<std::int32_t> faceAnimationStyle;
  std::optional<std::int32_t> idleAnimationStyle;
  std::optional<bool> enableNormalization;
  std::optional<bool> useSimpleEulerSampler;
  std::optional<std::int64_t> wristResetFramesCount;
  std::optional<std::int64_t> thumbResetFramesCount;

  static AvatarGenerationSetting decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct AvatarConfig {
  using LegacyOutfitCollection = companions::LegacyOutfitCollection;
  using LegacyAvatarOutfitMockup = companions::LegacyAvatarOutfitMockup;
  using LegacyAvatarOutfit = companions::LegacyAvatarOutfit;
  using LegacyAvatarOutfitItem = companions::LegacyAvatarOutfitItem;
  using LegacyOutfitBgRequest = companions::LegacyOutfitBgRequest;

  // The name in square brackets at the start of its log lines.
  static constexpr const char* kTypeName = "AvatarConfig";

  // Made, copied and destroyed out of line: the record holds many lists of
  // records, whose copying would otherwise be compiled wherever one is copied.
  AvatarConfig();
  AvatarConfig(const AvatarConfig&);
  AvatarConfig(AvatarConfig&&) noexcept;
  AvatarConfig& operator=(const AvatarConfig&);
  AvatarConfig& operator=(AvatarConfig&&) noexcept;
  ~AvatarConfig();

  std::int64_t version = 0;
  std::optional<std::vector<AvatarGenerationSetting>> generationSettings;
  std::vector<AvatarMusic> music;
  std::vector<AvatarCharacter> characters;
  std::optional<std::vector<AvatarPrompt>> prompts;
  std::optional<std::vector<std::string>> externalPrompts;
  std::optional<RomanceMeterConfig> romanceMeterConfig;
  std::optional<bool> showHiddenGoals;
  std::optional<std::vector<HiddenGoal>> hiddenGoals;
  std::optional<std::vector<AvatarLockedAbilities>> lockedAbilities;
  std::optional<std::vector<LegacyOutfitCollection>> outfits;
  std::optional<AvatarEndpoints> avatarEndpoints;

  // Lookups by whole, case-sensitive id; the first entry in list order wins.
  const AvatarCharacter* character(std::string_view id) const;
  const AvatarPrompt* prompt(std::string_view avatarId) const;
  // Empty when no entry matches.
  std::vector<std::string> musicTracks(std::string_view avatarId) const;
  // The first track of the first matching entry; none when that entry has
  // no tracks (later entries are not consulted).
  std::optional<std::string> firstMusicTrack(std::string_view avatarId) const;
  // Every matching entry in order; none (not empty) when the list is unset.
  std::optional<std::vector<AvatarLockedAbilities>> lockedAbilitiesFor(std::string_view avatarId) const;
  const AvatarGenerationSetting* generationSetting(std::string_view avatarId) const;

  // Replaces the first prompt with the same `id` in place, or appends it;
  // does nothing when `prompts` is unset.
  void upsertPrompt(AvatarPrompt prompt);

  static AvatarConfig decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

// The request paths in force: the configured ones when `avatarEndpoints` is
// set (empty texts included), else the built-in paths, the two full URLs on
// `companionHost` (the companion HTTP interface's origin) and no
// relationship-meter path.
struct ResolvedAvatarEndpoints {
  std::string avatarDetectActions;
  std::string bgChange;
  std::optional<std::string> romanceMeter;
  std::string bgMusic;
  std::string bgImages;

  static ResolvedAvatarEndpoints resolve(const AvatarConfig& config, std::string_view companionHost);
};

}  // namespace zorb::companions
