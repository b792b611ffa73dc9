/*
 * Keeps the worn look, the look to return to and a try-on in step with the store. Callers change
 * `active` first and then call `publish` and `persist`. `persist` and `unstage` both consult
 * `staged` to tell a tried-on outfit from a lasting one, and either of them can end the try-on.
 */
#include "app/companions/appearance/controller/avatar_appearance_composition.h"

namespace zorb::companions {

AvatarAppearanceComposition::AvatarAppearanceComposition(std::shared_ptr<AvatarAppearanceStore> store)
    : store_(std::move(store)) {
  active = store_->load();
  temp = active;
}

void AvatarAppearanceComposition::publish(const AvatarAppearance& appearance) {
  // Only the latest value is remembered, so A, A sends once but A, B, A sends three times.
  if (lastSent_ && *lastSent_ == appearance) return;
  lastSent_ = appearance;
  publisher_.send(appearance);
}

void AvatarAppearanceComposition::persist() {
  const AvatarAppearance saved = store_->load();
  if (saved == active) return;
  if (!staged) {
    store_->save(active);
    return;
  }
  if (staged->to != active.outfit) {
    staged.reset();
    store_->save(active);
    return;
  }
  // With A stored and the staged B worn, the other parts of `active` are written together with A,
  // so B stays out of the store.
  AvatarAppearance kept = active;
  kept.outfit = saved.outfit;
  store_->save(kept);
}

AvatarAppearanceComposition::Unstaged AvatarAppearanceComposition::unstage(
    const std::optional<AvatarAppearance::Outfit>& outfit) {
  if (!staged) return {std::nullopt, AvatarAppearanceLoadingError::cancelled};
  const bool match = staged->to.has_value() == outfit.has_value() && (!outfit || staged->to->id == outfit->id);
  if (!match) return {std::nullopt, AvatarAppearanceLoadingError::cancelled};
  // Reads both ends of the try-on, so it must come before the move and the reset below.
  if (active.outfit == staged->to) temp.outfit = staged->from;
  std::optional<AvatarAppearance::Outfit> previous = std::move(staged->from);
  staged.reset();
  return {std::move(previous), std::nullopt};
}

std::vector<AvatarAppearance::Action> AvatarAppearanceComposition::actions(const AvatarAppearance& from,
                                                                           const AvatarAppearance& to) {
  std::vector<AvatarAppearance::Action> out;
  if (to.outfit && from.outfit != to.outfit) out.emplace_back(AvatarAppearance::ChangeOutfit{*to.outfit, false});
  if (to.hairStyle && from.hairStyle != to.hairStyle) out.emplace_back(AvatarAppearance::ChangeHairStyle{*to.hairStyle});
  if (to.hairColor && from.hairColor != to.hairColor) out.emplace_back(AvatarAppearance::ChangeHairColor{*to.hairColor});
  if (to.background) {
    if (from.background != to.background) out.emplace_back(AvatarAppearance::ChangeBackground{*to.background});
  } else if (from.background) {
    out.emplace_back(AvatarAppearance::RemoveBackground{});
  }
  return out;
}

}  // namespace zorb::companions
