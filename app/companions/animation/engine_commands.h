// The numbered vocabulary sent to the companion engine: animation commands,
// effects, the finger-snap event name, appearance item kinds, the push applied
// to sampled poses and the error of appearance changes.
//
// Raw values cross to the engine as 32-bit integers; building a case from a
// number outside a table gives no value.
//
// Plain values; any thread.
//   mirelAnimationCommand(5) == MirelAnimationCommandType::TEASE
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zorb::companions {

enum class MirelAnimationCommandType : std::int32_t {
  PEEK = 0, SPIN_1, SPIN_2, SWAY_1, SWAY_2, TEASE, KISS, LISTENING_1, LISTENING_2, LISTENING_3
};
enum class DomricAnimationCommandType : std::int32_t { SPIN = 0 };
enum class DomricEffectType : std::int32_t {
  PETALS_0 = 0, PETALS_1, PETALS_2, GLASSES_ON, GLASSES_OFF, INTRO, DANCE, GO_SUIT, GO_SHIRT, GO_TOPLESS,
  SELFIE_ON, SELFIE_OFF
};
enum class PelkoEffectType : std::int32_t { REGULAR_OUTFIT = 0, GUNS_OUTFIT = 1 };

std::optional<MirelAnimationCommandType> mirelAnimationCommand(std::int64_t raw);
std::optional<DomricAnimationCommandType> domricAnimationCommand(std::int64_t raw);
std::optional<DomricEffectType> domricEffect(std::int64_t raw);
std::optional<PelkoEffectType> pelkoEffect(std::int64_t raw);

// The engine's name of Domric's finger-snap animation event.
inline constexpr std::string_view kDomricFingersSnap = "onFingersSnap";

// The kind of one appearance item; the raw values are the engine's outfit
// type codes.
enum class AvatarAppearanceItemType : std::int32_t { outfit = 0, hairStyle = 1, background = 99 };
std::optional<AvatarAppearanceItemType> avatarAppearanceItemType(std::int64_t raw);

enum class AvatarAppearanceLoadingError { busy, cancelled, loadingError, unexpected };
std::string_view describe(AvatarAppearanceLoadingError error);

// A push applied to the root position (first three values) of the 2nd and
// 3rd of three sampled pose frames: 2·force and 4·force along depth (back:
// minus, front: plus) or the first axis (left: minus, right: plus).
struct AnimationModifier {
  enum class Kind { none, pushBack, pushFront, pushLeft, pushRight };
  Kind kind = Kind::none;
  float force = 0;

  static AnimationModifier none() { return {}; }
  friend bool operator==(const AnimationModifier&, const AnimationModifier&) = default;
};

// One sampled pose: 71 bone positions (three floats each, app units) and 71
// rotations (four floats each), optionally a face frame.
struct Keyframe {
  std::vector<float> positions;
  std::vector<float> rotations;
  std::optional<std::vector<float>> blendshapes;
};

// Applies `modifier` to frames 2 and 3 of `frames` (nothing when fewer).
void applyModifier(std::vector<Keyframe>& frames, const AnimationModifier& modifier);

}  // namespace zorb::companions
