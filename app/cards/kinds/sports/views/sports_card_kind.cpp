/*
 * Binds the sports type string to its date rule, payload coder and view; a card whose payload is
 * not a SportsCard draws an empty node, so the payload is dereferenced only when present.
 */
#include "app/cards/kinds/sports/views/sports_card_kind.h"

#include "app/cards/kinds/sports/data/sports_card.h"
#include "app/cards/kinds/sports/views/sports_card_view.h"
#include "platform/ui/declarative/node_impl.h"

namespace zorb::cards {

CardKind sportsCardKind() {
  return {.typeString = kSportsCardType,
          .dates = foundation::DateCoding::kIso8601,
          .coder = makeCardPayloadCoder<SportsCard>(),
          .view = [](const models::ZorbCard& card) {
            const auto* sports = card.payloadAs<SportsCard>();
            return sports ? SportsCardView(card, *sports) : ui::nodes::EmptyNode();
          }};
}

}  // namespace zorb::cards
