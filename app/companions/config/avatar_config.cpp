/*
 * Reads and writes the companion configuration through the foundation coders, then answers lookups
 * by id on the decoded record. The nested records carry their own decode and encode pair, and each
 * pair uses the same keys, so a new field has to be added to both functions as well as to its
 * declaration. Lookups scan the stored lists in order, and those returning pointers point into the
 * config itself. ResolvedAvatarEndpoints::resolve turns the optional endpoint record into the
 * paths to use. Nothing here locks, so upsertPrompt must not run while another thread uses the
 * same config.
 */
#include "app/companions/config/avatar_config.h"

#include <algorithm>

#include "platform/foundation/json_coding.h"

namespace zorb::companions {

// Declaring these makes the record a non-aggregate: it is default-constructed and then filled
// field by field, as decode does, not with a braced list. Copies are deep, so pointers obtained
// from one config do not refer into its copy.
AvatarConfig::AvatarConfig() = default;
AvatarConfig::AvatarConfig(const AvatarConfig&) = default;
AvatarConfig::AvatarConfig(AvatarConfig&&) noexcept = default;
AvatarConfig& AvatarConfig::operator=(const AvatarConfig&) = default;
AvatarConfig& AvatarConfig::operator=(AvatarConfig&&) noexcept = default;
AvatarConfig::~AvatarConfig() = default;

using foundation::Decoder;
using foundation::Encoder;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

AvatarCharacter AvatarCharacter::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AvatarCharacter c;
  c.version = d.require<std::int64_t>("version");
  c.id = d.require<std::string>("id");
  c.name = d.require<std::string>("name");
  c.imageName = d.require<std::string>("imageName");
  c.voiceId = d.require<std::string>("voiceId");
  // An absent key stays unset, which differs from an empty text: encode leaves the first out and
  // writes the second.
  c.bubbleText = d.optional<std::string>("bubbleText");
  c.characterSceneId = d.require<std::int64_t>("characterSceneId");
  c.sharingText = d.require<std::string>("sharingText");
  // Three states survive decoding: unset, false and true. Unset is not folded into false here, so
  // the reader of the field has to decide what it means.
  c.nsfw = d.optional<bool>("nsfw");
  c.about = d.optional<std::string>("about");
  return c;
}

// The split between set and setIfPresent follows the split between require and optional in decode.
// Moving a required field to setIfPresent could produce output that decode then rejects.
void AvatarCharacter::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("version", version);
  e.set("id", id);
  e.set("name", name);
  e.set("imageName", imageName);
  e.set("voiceId", voiceId);
  e.setIfPresent("bubbleText", bubbleText);
  e.set("characterSceneId", characterSceneId);
  e.set("sharingText", sharingText);
  e.setIfPresent("nsfw", nsfw);
  e.setIfPresent("about", about);
}

// A partial set of paths is not accepted. That lets resolve take all five from this record without
// a fallback for each one.
AvatarEndpoints AvatarEndpoints::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AvatarEndpoints p;
  p.version = d.require<std::int64_t>("version");
  p.avatarDetectActions = d.require<std::string>("avatarDetectActions");
  p.bgChange = d.require<std::string>("bgChange");
  p.romanceMeter = d.require<std::string>("romanceMeter");
  p.bgMusic = d.require<std::string>("bgMusic");
  p.bgImages = d.require<std::string>("bgImages");
  return p;
}

void AvatarEndpoints::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("version", version);
  e.set("avatarDetectActions", avatarDetectActions);
  e.set("bgChange", bgChange);
  e.set("romanceMeter", romanceMeter);
  e.set("bgMusic", bgMusic);
  e.set("bgImages", bgImages);
}

AvatarMusic AvatarMusic::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AvatarMusic m;
  m.version = d.require<std::int64_t>("version");
  // The key is required but the list may be empty, which is why firstMusicTrack checks for an
  // entry without tracks.
  m.tracks = d.require<std::vector<std::string>>("tracks");
  m.avatarId = d.require<std::string>("avatarId");
  return m;
}

void AvatarMusic::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("version", version);
  e.set("tracks", tracks);
  e.set("avatarId", avatarId);
}

AvatarGenerationSetting AvatarGenerationSetting::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AvatarGenerationSetting s;
  s.version = d.require<std::int64_t>("version");
  s.avatarId = d.require<std::string>("avatarId");
  s.denoiseStepsBody = d.optional<std::int64_t>("denoiseStepsBody");
  s.cfgBody = d.optional<float>("cfgBody");
  s.cfgFace = d.optional<float>("cfgFace");
  // The style fields are 32 bits wide, unlike the step and frame counts: 3000000000 would be
  // accepted for denoiseStepsBody but fails the record here.
  s.animationStyle = d.optional<std::int32_t>("animationStyle");
  s.faceAnimationStyle = d.optional<std::int32_t>("faceAnimationStyle");
  s.idleAnimationStyle = d.optional<std::int32_t>("idleAnimationStyle");
  s.enableNormalization = d.optional<bool>("enableNormalization");
  s.useSimpleEulerSampler = d.optional<bool>("useSimpleEulerSampler");
  s.wristResetFramesCount = d.optional<std::int64_t>("wristResetFramesCount");
  s.thumbResetFramesCount = d.optional<std::int64_t>("thumbResetFramesCount");
  return s;
}

void AvatarGenerationSetting::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("version", version);
  e.set("avatarId", avatarId);
  e.setIfPresent("denoiseStepsBody", denoiseStepsBody);
  e.setIfPresent("cfgBody", cfgBody);
  e.setIfPresent("cfgFace", cfgFace);
  e.setIfPresent("animationStyle", animationStyle);
  e.setIfPresent("faceAnimationStyle", faceAnimationStyle);
  e.setIfPresent("idleAnimationStyle", idleAnimationStyle);
  e.setIfPresent("enableNormalization", enableNormalization);
  e.setIfPresent("useSimpleEulerSampler", useSimpleEulerSampler);
  e.setIfPresent("wristResetFramesCount", wristResetFramesCount);
  e.setIfPresent("thumbResetFramesCount", thumbResetFramesCount);
}

// ---- AvatarConfig ----

const AvatarCharacter* AvatarConfig::character(std::string_view id) const {
  // The result points at the element inside `characters`, so it must not be kept after that list
  // changes or the config is destroyed.
  auto it = std::ranges::find_if(characters, [&](const AvatarCharacter& c) { return c.id == id; });
  return it == characters.end() ? nullptr : &*it;
}

const AvatarPrompt* AvatarConfig::prompt(std::string_view avatarId) const {
  if (!prompts) return nullptr;
  // Matches the companion's id, not the prompt's own `id` that upsertPrompt compares. If prompts
  // p1 and p2 both belong to "mirel", this returns p1, and upserting p2 does not change that.
  auto it = std::ranges::find_if(*prompts, [&](const AvatarPrompt& p) { return p.avatarId == avatarId; });
  return it == prompts->end() ? nullptr : &*it;
}

std::vector<std::string> AvatarConfig::musicTracks(std::string_view avatarId) const {
  auto it = std::ranges::find_if(music, [&](const AvatarMusic& m) { return m.avatarId == avatarId; });
  // Returns a copy the caller owns. An entry with no tracks and a missing entry look the same to
  // the caller.
  return it == music.end() ? std::vector<std::string>{} : it->tracks;
}

std::optional<std::string> AvatarConfig::firstMusicTrack(std::string_view avatarId) const {
  auto it = std::ranges::find_if(music, [&](const AvatarMusic& m) { return m.avatarId == avatarId; });
  // The end test has to come first because the iterator is dereferenced next, and front() on an
  // empty list is undefined.
  if (it == music.end() || it->tracks.empty()) return std::nullopt;
  return it->tracks.front();
}

std::optional<std::vector<AvatarLockedAbilities>> AvatarConfig::lockedAbilitiesFor(std::string_view avatarId) const {
  // Unset is kept apart from "set, but nothing for this companion", which gives an empty list
  // below.
  if (!lockedAbilities) return std::nullopt;
  std::vector<AvatarLockedAbilities> out;
  for (const auto& ability : *lockedAbilities) {
    if (ability.avatarId == avatarId) out.push_back(ability);
  }
  return out;
}

const AvatarGenerationSetting* AvatarConfig::generationSetting(std::string_view avatarId) const {
  // An unset list and a list without a match both give null, so callers need a single check.
  if (!generationSettings) return nullptr;
  auto it = std::ranges::find_if(*generationSettings,
                                 [&](const AvatarGenerationSetting& s) { return s.avatarId == avatarId; });
  return it == generationSettings->end() ? nullptr : &*it;
}

void AvatarConfig::upsertPrompt(AvatarPrompt prompt) {
  if (!prompts) return;
  // The comparison reads prompt.id, so the search must finish before the prompt is moved from in
  // either branch.
  auto it = std::ranges::find_if(*prompts, [&](const AvatarPrompt& p) { return p.id == prompt.id; });
  if (it == prompts->end()) {
    // Appending may reallocate the list and invalidate pointers returned earlier by prompt().
    // Replacing in place keeps the address but changes what it shows. A list that is set but empty
    // also takes this branch.
    prompts->push_back(std::move(prompt));
  } else {
    *it = std::move(prompt);
  }
}

AvatarConfig AvatarConfig::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AvatarConfig c;
  c.version = d.require<std::int64_t>("version");
  c.generationSettings = d.optional<std::vector<AvatarGenerationSetting>>("generationSettings");
  // Music and characters must be present even when there is nothing to list; an empty array is
  // enough.
  c.music = d.require<std::vector<AvatarMusic>>("music");
  c.characters = d.require<std::vector<AvatarCharacter>>("characters");
  // Absent and empty stay different after decoding: upsertPrompt ignores an unset list but appends
  // to an empty one.
  c.prompts = d.optional<std::vector<AvatarPrompt>>("prompts");
  c.externalPrompts = d.optional<std::vector<std::string>>("externalPrompts");
  c.romanceMeterConfig = d.optional<RomanceMeterConfig>("romanceMeterConfig");
  c.showHiddenGoals = d.optional<bool>("showHiddenGoals");
  c.hiddenGoals = d.optional<std::vector<HiddenGoal>>("hiddenGoals");
  c.lockedAbilities = d.optional<std::vector<AvatarLockedAbilities>>("lockedAbilities");
  c.outfits = d.optional<std::vector<LegacyOutfitCollection>>("outfits");
  c.avatarEndpoints = d.optional<AvatarEndpoints>("avatarEndpoints");
  return c;
}

// Keys that decode ignored are not stored, so reading a configuration and writing it back drops
// them.
void AvatarConfig::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("version", version);
  e.setIfPresent("generationSettings", generationSettings);
  e.set("music", music);
  e.set("characters", characters);
  e.setIfPresent("prompts", prompts);
  e.setIfPresent("externalPrompts", externalPrompts);
  e.setIfPresent("romanceMeterConfig", romanceMeterConfig);
  e.setIfPresent("showHiddenGoals", showHiddenGoals);
  e.setIfPresent("hiddenGoals", hiddenGoals);
  e.setIfPresent("lockedAbilities", lockedAbilities);
  e.setIfPresent("outfits", outfits);
  e.setIfPresent("avatarEndpoints", avatarEndpoints);
}

ResolvedAvatarEndpoints ResolvedAvatarEndpoints::resolve(const AvatarConfig& config, std::string_view companionHost) {
  if (const auto& p = config.avatarEndpoints) {
    // The values are matched to fields by position, and every one is text, so a changed order here
    // or in the struct would still compile and swap the paths.
    return {p->avatarDetectActions, p->bgChange, p->romanceMeter, p->bgMusic, p->bgImages};
  }
  // Concatenation needs a std::string, since the view may not be null-terminated and is not joined
  // to literals directly.
  const std::string host(companionHost);
  // The first two paths stay relative and the last two get the host in front. The host is joined
  // as given, so one ending in a slash would yield two slashes in a row.
  return {"/http/avatars/chat/completions?dialog=avatar_view_actions",
          "/http/avatars/fast/chat/completions?dialog=bg_change", std::nullopt,
          host + "/http/avatars/background-music", host + "/http/avatars/background-image"};
}

}  // namespace zorb::companions
