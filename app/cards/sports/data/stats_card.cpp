#include "app/cards/sports/data/stats_card.h"

namespace zorb::cards {

StatVisuals StatVisuals::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  StatVisuals v;
  v.images = requireURLList(d, "images");
  v.colors = d.require<SportsColors>("colors");
  v.table = d.optional<std::string>("table");
  return v;
}

void StatVisuals::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  encodeURLList(e, "images", images);
  e.set("colors", colors);
  e.setIfPresent("table", table);
}

}  // namespace zorb::cards
