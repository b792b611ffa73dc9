/*
 * Codes the per-companion appearance catalogues and the older outfit list, and converts a
 * catalogue to the form with plain lists. A caller finds an entry with appearanceFor and then
 * calls collection() on it; the entry belongs to the extras, while the collection is a separate
 * copy.
 */
#include "app/companions/config/avatar_config_extras.h"

#include "platform/foundation/json_coding.h"

namespace zorb::companions {

AvatarConfigExtras::AvatarConfigExtras() = default;
AvatarConfigExtras::AvatarConfigExtras(const AvatarConfigExtras&) = default;
AvatarConfigExtras::AvatarConfigExtras(AvatarConfigExtras&&) noexcept = default;
AvatarConfigExtras& AvatarConfigExtras::operator=(const AvatarConfigExtras&) = default;
AvatarConfigExtras& AvatarConfigExtras::operator=(AvatarConfigExtras&&) noexcept = default;
AvatarConfigExtras::~AvatarConfigExtras() = default;

using foundation::Decoder;
using foundation::Encoder;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

AvatarAppearanceMockupCollection AvatarConfigExtras::AppearanceCollection::collection() const {
  // value_or copies each list because the object is const, so the result outlives the extras. The
  // order must follow the fields of the returned type.
  return {outfits.value_or(std::vector<OutfitMockup>{}), hairStyles.value_or(std::vector<HairStyleMockup>{}),
          hairColors.value_or(std::vector<AvatarAppearance::HairColor>{}),
          backgrounds.value_or(std::vector<BackgroundMockup>{})};
}

AvatarConfigExtras::AppearanceCollection AvatarConfigExtras::AppearanceCollection::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AppearanceCollection c;
  // All four lists are optional, so an empty JSON object is a valid catalogue.
  c.outfits = d.optional<std::vector<OutfitMockup>>("outfits");
  c.hairStyles = d.optional<std::vector<HairStyleMockup>>("hairStyles");
  c.hairColors = d.optional<std::vector<AvatarAppearance::HairColor>>("hairColors");
  c.backgrounds = d.optional<std::vector<BackgroundMockup>>("backgrounds");
  return c;
}

void AvatarConfigExtras::AppearanceCollection::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.setIfPresent("outfits", outfits);
  e.setIfPresent("hairStyles", hairStyles);
  e.setIfPresent("hairColors", hairColors);
  e.setIfPresent("backgrounds", backgrounds);
}

const AvatarConfigExtras::AppearanceCollection* AvatarConfigExtras::appearanceFor(const std::string& avatarId) const {
  if (!appearance) return nullptr;
  // Uses find because operator[] would insert missing ids and is unavailable on a const map. The
  // key must match exactly.
  auto it = appearance->find(avatarId);
  return it == appearance->end() ? nullptr : &it->second;
}

AvatarConfigExtras AvatarConfigExtras::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  AvatarConfigExtras x;
  // Keyed by companion id, so an id has at most one catalogue, unlike the lists in AvatarConfig.
  x.appearance = d.optional<std::map<std::string, AppearanceCollection>>("appearance");
  x.outfits = d.optional<std::vector<LegacyOutfitCollection>>("outfits");
  return x;
}

void AvatarConfigExtras::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  e.setIfPresent("appearance", appearance);
  e.setIfPresent("outfits", outfits);
}

}  // namespace zorb::companions
