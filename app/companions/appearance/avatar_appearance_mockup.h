// AvatarAppearanceMockup: one entry of a companion's appearance catalogue
// (an outfit, a hair style or a background with the title and picture of its
// tile), and AvatarAppearanceMockupCollection, a companion's whole catalogue.
//
// A mockup's JSON is {"item": <item>, "title": text, "bundleImageName": text},
// all required, other keys ignored. The collection has no JSON form; its
// `allIds` lists every identity it offers, repetitions kept, in the order:
// outfit ids, the backgrounds of those outfits that carry one, hair styles,
// hair colours, backgrounds.
//
// Plain values; any thread.
//   AvatarAppearanceMockupCollection c{.outfits = {{outfit, "Dress", "dress_tile"}}};
//   c.allIds();
#pragma once

#include <string>
#include <vector>

#include "app/companions/appearance/avatar_appearance.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::companions {

template <class Item>
struct AvatarAppearanceMockup {
  Item item;
  std::string title;
  std::string bundleImageName;

  // Compiled in avatar_appearance_mockup.cpp for the three mockups below.
  static AvatarAppearanceMockup decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

using OutfitMockup = AvatarAppearanceMockup<AvatarAppearance::Outfit>;
using HairStyleMockup = AvatarAppearanceMockup<AvatarAppearance::HairStyle>;
using BackgroundMockup = AvatarAppearanceMockup<AvatarAppearance::Background>;

struct AvatarAppearanceMockupCollection {
  std::vector<OutfitMockup> outfits;
  std::vector<HairStyleMockup> hairStyles;
  std::vector<AvatarAppearance::HairColor> hairColors;
  std::vector<BackgroundMockup> backgrounds;

  std::vector<std::string> allIds() const;
};

}  // namespace zorb::companions
