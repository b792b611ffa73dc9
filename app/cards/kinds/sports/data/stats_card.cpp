/*
 * Codes the stats visuals in both directions from a single field table.
 */
#include "app/cards/kinds/sports/data/stats_card.h"

namespace zorb::cards {

namespace {

// The member is optional, so an answer may come without a table and readers test it before
// parsing.
constexpr auto kStatVisualsFields = sportsVisualsFields("table", &StatVisuals::table);

}  // namespace

StatVisuals StatVisuals::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<StatVisuals>(decoder, kStatVisualsFields);
}

void StatVisuals::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kStatVisualsFields);
}

}  // namespace zorb::cards
