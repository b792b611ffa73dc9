/*
 * Gives catalogue entries their JSON form and gathers the ids a catalogue offers. The item's own
 * decode and encode handle the nested part.
 */
#include "app/companions/appearance/avatar_appearance_mockup.h"

#include "platform/foundation/json_coding.h"

namespace zorb::companions {

template <class Item>
AvatarAppearanceMockup<Item> AvatarAppearanceMockup<Item>::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  AvatarAppearanceMockup m;
  m.item = d.require<Item>("item");
  m.title = d.require<std::string>("title");
  m.bundleImageName = d.require<std::string>("bundleImageName");
  return m;
}

template <class Item>
void AvatarAppearanceMockup<Item>::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("item", item);
  e.set("title", title);
  e.set("bundleImageName", bundleImageName);
}

// The template bodies are visible just here, so a further item type needs its own line or its
// users will not link. Hair colours are stored without a mockup and need none.
template struct AvatarAppearanceMockup<AvatarAppearance::Outfit>;
template struct AvatarAppearanceMockup<AvatarAppearance::HairStyle>;
template struct AvatarAppearanceMockup<AvatarAppearance::Background>;

std::vector<std::string> AvatarAppearanceMockupCollection::allIds() const {
  std::vector<std::string> ids;
  for (const auto& entry : outfits) ids.push_back(entry.item.id);
  // A second pass keeps all outfit ids ahead of their backgrounds.
  for (const auto& entry : outfits) {
    if (entry.item.background) ids.push_back(entry.item.background->id());
  }
  for (const auto& entry : hairStyles) ids.push_back(entry.item.id);
  for (const auto& color : hairColors) ids.push_back(color.id);
  // Each generative background adds the same shared id, so two of them list it twice.
  for (const auto& entry : backgrounds) ids.push_back(entry.item.id());
  return ids;
}

}  // namespace zorb::companions
