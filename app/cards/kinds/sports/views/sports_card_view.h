// SportsCardView: the one entry view of a sports answer card. It shows the
// view of the card's kind, made with the answer card and the kind's record,
// and adds nothing around it; the player and team cards start on their
// first tabs.
//
// Declarative node; built on the main loop; no state of its own.
//
//   if (const auto* sports = card.payloadAs<SportsCard>()) body = SportsCardView(card, *sports);
#pragma once

#include "app/cards/kinds/sports/data/sports_card.h"
#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

ui::Node SportsCardView(models::ZorbCard zorbCard, SportsCard sportsCard);

}  // namespace zorb::cards
