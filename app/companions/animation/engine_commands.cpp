/*
 * Turns raw engine numbers into enum values after a range check, names appearance errors, and
 * shifts the root position of sampled pose frames. A number outside a table gives nullopt and is
 * never cast.
 */
#include "app/companions/animation/engine_commands.h"

namespace zorb::companions {

std::optional<MirelAnimationCommandType> mirelAnimationCommand(std::int64_t raw) {
  // The cast itself would accept a number without an enumerator, so the upper bound must follow
  // the last one: 9 is LISTENING_3, and 10 gives none.
  if (raw < 0 || raw > 9) return std::nullopt;
  return static_cast<MirelAnimationCommandType>(raw);
}

std::optional<DomricAnimationCommandType> domricAnimationCommand(std::int64_t raw) {
  if (raw != 0) return std::nullopt;
  return DomricAnimationCommandType::SPIN;
}

std::optional<DomricEffectType> domricEffect(std::int64_t raw) {
  if (raw < 0 || raw > 11) return std::nullopt;
  return static_cast<DomricEffectType>(raw);
}

std::optional<PelkoEffectType> pelkoEffect(std::int64_t raw) {
  if (raw != 0 && raw != 1) return std::nullopt;
  return static_cast<PelkoEffectType>(raw);
}

std::optional<AvatarAppearanceItemType> avatarAppearanceItemType(std::int64_t raw) {
  // The codes have a gap, so they are listed one by one instead of range-checked: 2 gives none, 99
  // gives background.
  switch (raw) {
    case 0: return AvatarAppearanceItemType::outfit;
    case 1: return AvatarAppearanceItemType::hairStyle;
    case 99: return AvatarAppearanceItemType::background;
    default: return std::nullopt;
  }
}

std::string_view describe(AvatarAppearanceLoadingError error) {
  switch (error) {
    case AvatarAppearanceLoadingError::busy: return "busy";
    case AvatarAppearanceLoadingError::cancelled: return "cancelled";
    case AvatarAppearanceLoadingError::loadingError: return "loadingError";
    case AvatarAppearanceLoadingError::unexpected: return "unexpected";
  }
  return "unexpected";
}

void applyModifier(std::vector<Keyframe>& frames, const AnimationModifier& modifier) {
  if (modifier.kind == AnimationModifier::Kind::none) return;
  int axis = 0;
  float sign = 1;
  switch (modifier.kind) {
    case AnimationModifier::Kind::pushBack: axis = 2; sign = -1; break;
    case AnimationModifier::Kind::pushFront: axis = 2; sign = 1; break;
    case AnimationModifier::Kind::pushLeft: axis = 0; sign = -1; break;
    case AnimationModifier::Kind::pushRight: axis = 0; sign = 1; break;
    case AnimationModifier::Kind::none: return;
  }
  // Frame 0 keeps its place. With pushBack and force 0.5, the third coordinate changes by -1 in
  // frame 1 and by -2 in frame 2.
  for (std::size_t i = 1; i < frames.size() && i < 3; ++i) {
    // A frame without a full root position is skipped, which keeps the axis index in range.
    if (frames[i].positions.size() < 3) continue;
    frames[i].positions[axis] += sign * 2.0f * static_cast<float>(i) * modifier.force;
  }
}

}  // namespace zorb::companions
