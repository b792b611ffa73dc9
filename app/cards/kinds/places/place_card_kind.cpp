/*
 * Assembles the record that makes the places card known to the app, joining its type string and
 * date rule to the payload coder, the view and the variants.
 */
#include "app/cards/kinds/places/place_card_kind.h"

#include <vector>

#include "app/cards/kinds/places/place_card.h"
#include "app/cards/kinds/places/place_card_view.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

CardKind placeCardKind() {
  return {.typeString = "places_card",
          .dates = foundation::DateCoding::kIso8601,
          .coder = makeCardPayloadCoder<PlaceCard>(),
          .view = [](const models::ZorbCard& card) {
            const auto* places = card.payloadAs<PlaceCard>();
            // A card without a PlaceCard payload shows an empty node; the pointer is not
            // dereferenced.
            return places ? PlaceCardView(card, *places) : ui::nodes::EmptyNode();
          },
          // The selected pin stays selected: no way back.
          .variants = [](const models::ZorbCard& card) {
            // Such a card has no pin to tap, so just the default variant is returned.
            if (!card.payloadAs<PlaceCard>()) return std::vector<CardVariant>{{}};
            return std::vector<CardVariant>{{}, {.suffix = "-selected", .taps = {"place.pin"}}};
          }};
}

}  // namespace zorb::cards
