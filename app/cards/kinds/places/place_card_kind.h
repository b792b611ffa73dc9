// The places card kind: "places_card" cards decode into PlaceCard payloads
// under the ISO 8601 date rule and show as PlaceCardViews; a person reaches
// each with a pin selected.
//
//   cards::registerCardKind(cards::placeCardKind());
#pragma once

#include "app/cards/card_kind.h"

namespace zorb::cards {

CardKind placeCardKind();

}  // namespace zorb::cards
