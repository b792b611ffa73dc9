/*
 * Codes a companion's prompt record together with the smaller records it holds, and picks the
 * dynamic system prompt that applies at a given experience. Each record's decode and encode use
 * the same keys, with required fields written unconditionally and optional ones just when set.
 * Decoding checks presence and type but does not compare fields with each other, so combinations
 * such as a flag without its matching list reach the code that uses the prompt.
 */
#include "app/companions/config/avatar_prompt.h"

#include "platform/foundation/json_coding.h"

namespace zorb::companions {

// The defaulted versions copy and move member by member, so a new field needs no change here,
// though it does need its lines in decode and encode.
ReturnerGeneratorConfig::ReturnerGeneratorConfig() = default;
ReturnerGeneratorConfig::ReturnerGeneratorConfig(const ReturnerGeneratorConfig&) = default;
ReturnerGeneratorConfig::ReturnerGeneratorConfig(ReturnerGeneratorConfig&&) noexcept = default;
ReturnerGeneratorConfig& ReturnerGeneratorConfig::operator=(const ReturnerGeneratorConfig&) = default;
ReturnerGeneratorConfig& ReturnerGeneratorConfig::operator=(ReturnerGeneratorConfig&&) noexcept = default;
ReturnerGeneratorConfig::~ReturnerGeneratorConfig() = default;

// Defined after the generator config's members, which these use for the optional config held
// inside a prompt. A copied prompt owns its own lists and nested records.
AvatarPrompt::AvatarPrompt() = default;
AvatarPrompt::AvatarPrompt(const AvatarPrompt&) = default;
AvatarPrompt::AvatarPrompt(AvatarPrompt&&) noexcept = default;
AvatarPrompt& AvatarPrompt::operator=(const AvatarPrompt&) = default;
AvatarPrompt& AvatarPrompt::operator=(AvatarPrompt&&) noexcept = default;
AvatarPrompt::~AvatarPrompt() = default;

using foundation::Decoder;
using foundation::Encoder;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;
using Texts = std::vector<std::string>;
using Integers = std::vector<std::int64_t>;

CustomAvatarSystemPrompt CustomAvatarSystemPrompt::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  CustomAvatarSystemPrompt p;
  p.version = d.require<std::int64_t>("version");
  p.id = d.require<std::string>("id");
  p.name = d.require<std::string>("name");
  p.systemPrompt = d.require<std::string>("systemPrompt");
  // An empty array is accepted, so code picking a greeting has to allow for having none.
  p.greetings = d.require<Texts>("greetings");
  // Required, so an entry has to state its choice; a missing key is an error and does not mean
  // false.
  p.shouldReplaceSystemPrompt = d.require<bool>("shouldReplaceSystemPrompt");
  return p;
}

void CustomAvatarSystemPrompt::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("version", version);
  e.set("id", id);
  e.set("name", name);
  e.set("systemPrompt", systemPrompt);
  e.set("greetings", greetings);
  e.set("shouldReplaceSystemPrompt", shouldReplaceSystemPrompt);
}

DynamicSystemPrompt DynamicSystemPrompt::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  DynamicSystemPrompt p;
  p.prompt = d.require<std::string>("prompt");
  // The threshold is exclusive: activeDynamicSystemPrompt needs experience strictly above it, so
  // 100 takes effect from 101. Decoding does not limit its range, and a negative value makes the
  // prompt available at zero experience.
  p.activeAfterExp = d.require<std::int64_t>("activeAfterExp");
  return p;
}

void DynamicSystemPrompt::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("prompt", prompt);
  e.set("activeAfterExp", activeAfterExp);
}

// Both texts are required, but either may be empty, since decoding checks their type and not their
// length.
AvatarFollowUpSuggestion AvatarFollowUpSuggestion::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AvatarFollowUpSuggestion s;
  s.label = d.require<std::string>("label");
  s.prompt = d.require<std::string>("prompt");
  return s;
}

void AvatarFollowUpSuggestion::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("label", label);
  e.set("prompt", prompt);
}

AvatarReturnerScene AvatarReturnerScene::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AvatarReturnerScene s;
  s.version = d.require<std::int64_t>("version");
  s.id = d.require<std::string>("id");
  s.textToSay = d.require<std::string>("textToSay");
  s.bgPrompt = d.optional<std::string>("bgPrompt");
  s.musicPrompt = d.optional<std::string>("musicPrompt");
  // Unset and an empty list remain distinct. The integers are stored as read, with no range check
  // here, so code using them must handle unexpected values.
  s.timeOfDay = d.optional<Integers>("timeOfDay");
  return s;
}

void AvatarReturnerScene::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("version", version);
  e.set("id", id);
  e.set("textToSay", textToSay);
  e.setIfPresent("bgPrompt", bgPrompt);
  e.setIfPresent("musicPrompt", musicPrompt);
  e.setIfPresent("timeOfDay", timeOfDay);
}

ReturnerGeneratorEnvironment ReturnerGeneratorEnvironment::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  ReturnerGeneratorEnvironment env;
  // This id is an integer, while scenes, prompts and custom prompts use text ids; a quoted number
  // here fails the record.
  env.id = d.require<std::int64_t>("id");
  env.name = d.require<std::string>("name");
  env.objects = d.require<Texts>("objects");
  env.actions = d.require<Texts>("actions");
  env.sceneTemplate = d.require<std::string>("sceneTemplate");
  // Required, unlike the scene's timeOfDay, so an environment has to supply the list even if it is
  // empty.
  env.time = d.require<Integers>("time");
  // Holds integers, whereas the generator config's own `templates` holds texts. Decoding does not
  // compare the two lists, so a use of one with the other needs its own bounds check.
  env.templates = d.require<Integers>("templates");
  env.envPrompt = d.require<std::string>("envPrompt");
  return env;
}

void ReturnerGeneratorEnvironment::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("id", id);
  e.set("name", name);
  e.set("objects", objects);
  e.set("actions", actions);
  e.set("sceneTemplate", sceneTemplate);
  e.set("time", time);
  e.set("templates", templates);
  e.set("envPrompt", envPrompt);
}

// Every key is required, down to the greeting lists for parts of the day. A generator config
// lacking just midnightGreetings is rejected and not completed from generalGreetings.
ReturnerGeneratorConfig ReturnerGeneratorConfig::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  ReturnerGeneratorConfig c;
  c.templates = d.require<Texts>("templates");
  c.environments = d.require<std::vector<ReturnerGeneratorEnvironment>>("environments");
  c.generalGreetings = d.require<Texts>("generalGreetings");
  c.morningGreetings = d.require<Texts>("morningGreetings");
  c.eveningGreetings = d.require<Texts>("eveningGreetings");
  c.midnightGreetings = d.require<Texts>("midnightGreetings");
  c.followUps = d.require<Texts>("followUps");
  // The key contains an underscore, unlike its neighbours, and must stay spelled this way in both
  // decode and encode for existing configurations to be read.
  c.inst_prompt = d.require<std::string>("inst_prompt");
  return c;
}

void ReturnerGeneratorConfig::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("templates", templates);
  e.set("environments", environments);
  e.set("generalGreetings", generalGreetings);
  e.set("morningGreetings", morningGreetings);
  e.set("eveningGreetings", eveningGreetings);
  e.set("midnightGreetings", midnightGreetings);
  e.set("followUps", followUps);
  e.set("inst_prompt", inst_prompt);
}

// Finds the highest threshold that the experience has passed, in one scan, so the list need not be
// sorted. The result points into `dynamicSystemPrompts` and is valid only while that list is
// unchanged.
const DynamicSystemPrompt* AvatarPrompt::activeDynamicSystemPrompt(std::int64_t experience) const {
  if (!dynamicSystemPrompts) return nullptr;
  // Null doubles as "nothing found yet"; the test of best in the loop has to precede the read of
  // its threshold.
  const DynamicSystemPrompt* best = nullptr;
  for (const auto& candidate : *dynamicSystemPrompts) {
    // With thresholds 0, 100 and 100 in that order, experience 150 selects the third entry,
    // because >= lets a later equal one win. Experience 100 selects the first, and 0 selects none.
    if (experience > candidate.activeAfterExp && (!best || candidate.activeAfterExp >= best->activeAfterExp)) {
      best = &candidate;
    }
  }
  // Still null when the list is empty or no threshold lies below the experience, so callers must
  // check before use.
  return best;
}

// Only the version and the two ids are required; a prompt with nothing else is valid, and its
// users must cope with every text and list being unset.
AvatarPrompt AvatarPrompt::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AvatarPrompt p;
  p.version = d.require<std::int64_t>("version");
  p.id = d.require<std::string>("id");
  p.avatarId = d.require<std::string>("avatarId");
  p.avatarDetectActionsPrompt = d.optional<std::string>("avatarDetectActionsPrompt");
  p.systemPrompt = d.optional<std::string>("systemPrompt");
  p.textSystemPrompt = d.optional<std::string>("textSystemPrompt");
  // The flag and the list after it are read independently: either may be present without the
  // other.
  p.enableCustomSystemPrompts = d.optional<bool>("enableCustomSystemPrompts");
  p.customSystemPrompts = d.optional<std::vector<CustomAvatarSystemPrompt>>("customSystemPrompts");
  p.customSystemPromptsTemplate = d.optional<std::string>("customSystemPromptsTemplate");
  p.dynamicSystemPrompts = d.optional<std::vector<DynamicSystemPrompt>>("dynamicSystemPrompts");
  p.starters = d.optional<Texts>("starters");
  p.returners = d.optional<Texts>("returners");
  p.returnerScenes = d.optional<std::vector<AvatarReturnerScene>>("returnerScenes");
  p.useReturnerGeneration = d.optional<bool>("useReturnerGeneration");
  // An external config id and an inline config may both be set, or neither. No preference is
  // applied here, and the id is not looked up.
  p.externalReturnerGeneratorConfigID = d.optional<std::string>("externalReturnerGeneratorConfigID");
  // Optional as a whole, but once present it must be complete: a missing key inside it fails this
  // prompt and the configuration holding it.
  p.returnerGeneratorConfig = d.optional<ReturnerGeneratorConfig>("returnerGeneratorConfig");
  p.silenceFollowups = d.optional<Texts>("silenceFollowups");
  p.scenes = d.optional<Texts>("scenes");
  p.bgPrompt = d.optional<std::string>("bgPrompt");
  p.bgInferenceAppendPrompt = d.optional<std::string>("bgInferenceAppendPrompt");
  p.sortColoredImages = d.optional<bool>("sortColoredImages");
  p.followupSuggestions = d.optional<std::vector<AvatarFollowUpSuggestion>>("followupSuggestions");
  return p;
}

// Fields are written in the order decode reads them, which makes a forgotten one easy to spot. A
// field missing here would be lost on writing without any error.
void AvatarPrompt::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("version", version);
  e.set("id", id);
  e.set("avatarId", avatarId);
  e.setIfPresent("avatarDetectActionsPrompt", avatarDetectActionsPrompt);
  e.setIfPresent("systemPrompt", systemPrompt);
  e.setIfPresent("textSystemPrompt", textSystemPrompt);
  e.setIfPresent("enableCustomSystemPrompts", enableCustomSystemPrompts);
  e.setIfPresent("customSystemPrompts", customSystemPrompts);
  e.setIfPresent("customSystemPromptsTemplate", customSystemPromptsTemplate);
  e.setIfPresent("dynamicSystemPrompts", dynamicSystemPrompts);
  e.setIfPresent("starters", starters);
  e.setIfPresent("returners", returners);
  e.setIfPresent("returnerScenes", returnerScenes);
  e.setIfPresent("useReturnerGeneration", useReturnerGeneration);
  e.setIfPresent("externalReturnerGeneratorConfigID", externalReturnerGeneratorConfigID);
  e.setIfPresent("returnerGeneratorConfig", returnerGeneratorConfig);
  e.setIfPresent("silenceFollowups", silenceFollowups);
  e.setIfPresent("scenes", scenes);
  e.setIfPresent("bgPrompt", bgPrompt);
  e.setIfPresent("bgInferenceAppendPrompt", bgInferenceAppendPrompt);
  e.setIfPresent("sortColoredImages", sortColoredImages);
  e.setIfPresent("followupSuggestions", followupSuggestions);
}

}  // namespace zorb::companions
