// The relationship records of the companion configuration: the meter with
// its states, hidden goals offered as suggestions, and abilities that open
// with relationship experience. JSON as the members are named, under the
// companion configuration's coding rules (see avatar_config.h).
//
// Plain values; any thread.
//   const RelationshipState* state = meter.currentState(experience);
//   bool open = ability.isOpen(experience);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/json_fwd.h"

namespace zorb::companions {

struct RelationshipState {
  std::string name;
  std::int64_t minScore = 0;
  std::int64_t maxScore = 0;
  std::string voicePrompt;

  static RelationshipState decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct RomanceMeterConfig {
  std::int64_t version = 0;
  std::string id;
  std::vector<RelationshipState> relationshipStates;
  std::optional<std::string> voiceToolDefinition;

  // The first state whose band holds `value`; else the last state; none
  // when there are no states.
  const RelationshipState* currentState(std::int64_t value) const;

  static RomanceMeterConfig decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct HiddenGoal {
  std::string avatarId;
  std::string label;
  std::string prompt;
  std::string lockedLabel;
  std::string lockedPrompt;
  std::int64_t expRequired = 0;

  bool isUnlocked(std::int64_t experience) const { return experience >= expRequired; }
  // The chip's label and prompt at this experience.
  const std::string& currentLabel(std::int64_t experience) const {
    return isUnlocked(experience) ? label : lockedLabel;
  }
  const std::string& currentPrompt(std::int64_t experience) const {
    return isUnlocked(experience) ? prompt : lockedPrompt;
  }

  static HiddenGoal decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct AvatarLockedAbilities {
  std::string avatarId;
  std::string name;
  std::string tag;
  std::optional<std::int64_t> requiredExp;
  std::string abilitiesAfter;
  std::string abilitiesBefore;
  std::string promptAfter;
  std::string promptBefore;

  // Open once `requiredExp` is set and reached; never without it.
  bool isOpen(std::int64_t experience) const { return requiredExp && experience >= *requiredExp; }
  const std::string& abilitiesLine(std::int64_t experience) const {
    return isOpen(experience) ? abilitiesAfter : abilitiesBefore;
  }
  const std::string& tagReplacement(std::int64_t experience) const {
    return isOpen(experience) ? promptAfter : promptBefore;
  }

  static AvatarLockedAbilities decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

}  // namespace zorb::companions
