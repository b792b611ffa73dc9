/*
 * Carries the score and experience records of a companion to and from keyed JSON, and picks the
 * relationship state that fits a score. Decoding checks presence and type but not how values
 * relate: bounds, overlaps and the order of states are taken as they come. That order matters,
 * because currentState searches the list from the front and falls back to its end.
 */
#include "app/companions/config/relationship_progression.h"

#include "platform/foundation/json_coding.h"

namespace zorb::companions {

using foundation::Decoder;
using foundation::Encoder;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

RelationshipState RelationshipState::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  RelationshipState s;
  s.name = d.require<std::string>("name");
  s.minScore = d.require<std::int64_t>("minScore");
  s.maxScore = d.require<std::int64_t>("maxScore");
  s.voicePrompt = d.require<std::string>("voicePrompt");
  return s;
}

void RelationshipState::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("name", name);
  e.set("minScore", minScore);
  e.set("maxScore", maxScore);
  e.set("voicePrompt", voicePrompt);
}

// Both bounds are inclusive and the first match wins: with states 0 to 10 and 10 to 20, a score of
// 10 gives the first. A score outside every range gives the last state listed, so 25 and -5 both
// give the second. The result is null only when the list is empty, and it points into
// `relationshipStates`, so changing that list can leave it dangling.
const RelationshipState* RomanceMeterConfig::currentState(std::int64_t value) const {
  for (const auto& state : relationshipStates) {
    if (state.minScore <= value && value <= state.maxScore) return &state;
  }
  return relationshipStates.empty() ? nullptr : &relationshipStates.back();
}

RomanceMeterConfig RomanceMeterConfig::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  RomanceMeterConfig c;
  c.version = d.require<std::int64_t>("version");
  c.id = d.require<std::string>("id");
  c.relationshipStates = d.require<std::vector<RelationshipState>>("relationshipStates");
  c.voiceToolDefinition = d.optional<std::string>("voiceToolDefinition");
  return c;
}

void RomanceMeterConfig::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("version", version);
  e.set("id", id);
  e.set("relationshipStates", relationshipStates);
  // Left out when unset, in line with decode, where this is the one key that may be missing.
  e.setIfPresent("voiceToolDefinition", voiceToolDefinition);
}

// All six keys are required, the locked texts included, so a goal can't leave out its locked form.
HiddenGoal HiddenGoal::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  HiddenGoal g;
  g.avatarId = d.require<std::string>("avatarId");
  g.label = d.require<std::string>("label");
  g.prompt = d.require<std::string>("prompt");
  g.lockedLabel = d.require<std::string>("lockedLabel");
  g.lockedPrompt = d.require<std::string>("lockedPrompt");
  g.expRequired = d.require<std::int64_t>("expRequired");
  return g;
}

void HiddenGoal::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("avatarId", avatarId);
  e.set("label", label);
  e.set("prompt", prompt);
  e.set("lockedLabel", lockedLabel);
  e.set("lockedPrompt", lockedPrompt);
  e.set("expRequired", expRequired);
}

AvatarLockedAbilities AvatarLockedAbilities::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AvatarLockedAbilities a;
  a.avatarId = d.require<std::string>("avatarId");
  a.name = d.require<std::string>("name");
  a.tag = d.require<std::string>("tag");
  // The only optional key here. None stays distinct from 0, because encode writes a 0 but leaves
  // none out.
  a.requiredExp = d.optional<std::int64_t>("requiredExp");
  a.abilitiesAfter = d.require<std::string>("abilitiesAfter");
  a.abilitiesBefore = d.require<std::string>("abilitiesBefore");
  a.promptAfter = d.require<std::string>("promptAfter");
  a.promptBefore = d.require<std::string>("promptBefore");
  return a;
}

void AvatarLockedAbilities::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.set("avatarId", avatarId);
  e.set("name", name);
  e.set("tag", tag);
  e.setIfPresent("requiredExp", requiredExp);
  e.set("abilitiesAfter", abilitiesAfter);
  e.set("abilitiesBefore", abilitiesBefore);
  e.set("promptAfter", promptAfter);
  e.set("promptBefore", promptBefore);
}

}  // namespace zorb::companions
