/*
 * Supplies each companion's default look and translates a look into the engine's configuration.
 * `makeOutfitBundle` picks the implementation by avatar id, and the controller then uses it only
 * through the shared interface.
 */
#include "app/companions/appearance/controller/outfit_bundle.h"

namespace zorb::companions {

AvatarAppearance MirelOutfitBundle::builtInAppearance() {
  const ColorHSV color{31, 67, 75, 0.8};
  AvatarAppearance a;
  a.outfit = AvatarAppearance::Outfit{.id = "eee1c464-6c78-4d58-ac0c-45505f6ba386",
                                      .prompt = "You are wearing a dress",
                                      .functionArgument = "dress"};
  a.hairStyle = AvatarAppearance::HairStyle{.id = "bff6ae3e-02cf-4ebc-bbea-1c5589f6f3ea"};
  // The id is derived from the colour: 310, 670, 750 and 80 are packed into 12-bit fields, giving
  // "21314281594960". Changing the colour therefore changes the id.
  a.hairColor = AvatarAppearance::HairColor{.id = color.identifierText(), .color = color, .uiColor = color};
  return a;
}

AvatarAppearance MirelOutfitBundle::defaultAppearance() const {
  AvatarAppearance a = builtInAppearance();
  // The first outfit in the catalogue wins, so its order decides the default. The test also keeps
  // `front()` off an empty list, which would be undefined.
  if (!collection_.outfits.empty()) a.outfit = collection_.outfits.front().item;
  return a;
}

AvatarEngineConfiguration MirelOutfitBundle::configuration(const AvatarAppearance& appearance) const {
  AvatarEngineConfiguration::OutfitConfig outfit;
  outfit.clothId = appearance.outfit ? appearance.outfit->id : std::string();
  outfit.hairId = appearance.hairStyle ? appearance.hairStyle->id : std::string();
  // A generative background's id is not passed on; `backgroundId` keeps its initial value.
  if (appearance.background && !appearance.background->isGenerative()) outfit.backgroundId = appearance.background->id();
  return {.outfitConfig = outfit,
          .hairColor = appearance.hairColor ? appearance.hairColor->color : ColorHSV{0, 0, 0, 0}};
}

AvatarAppearance BadPelkoOutfitBundle::defaultAppearance() const {
  AvatarAppearance a;
  a.outfit = AvatarAppearance::Outfit{.id = "e5b1062a-2620-43c3-a246-a9d68dd34d47"};
  return a;
}

AvatarEngineConfiguration BadPelkoOutfitBundle::configuration(const AvatarAppearance& appearance) const {
  AvatarEngineConfiguration::OutfitConfig outfit;
  outfit.clothId = appearance.outfit ? appearance.outfit->id : std::string();
  if (appearance.background) outfit.backgroundId = appearance.background->id();
  // This companion's configuration carries no hair: `hairId` is left alone and the colour is
  // absent, where the other bundle sends four zeros for a missing colour.
  return {.outfitConfig = outfit, .hairColor = std::nullopt};
}

std::shared_ptr<const OutfitBundle> makeOutfitBundle(std::string_view avatarId,
                                                     const AvatarAppearanceMockupCollection& collection) {
  if (avatarId == "mirel") return std::make_shared<MirelOutfitBundle>(collection);
  if (avatarId == "bad_tolbek") return std::make_shared<BadPelkoOutfitBundle>();
  // Ids must match exactly. Check for null before building a controller, which dereferences its
  // bundle.
  return nullptr;
}

}  // namespace zorb::companions
