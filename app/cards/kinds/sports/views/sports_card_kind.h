// The sports card kind: "sports_card" cards decode into SportsCard payloads
// (box scores, players, teams, schedules, standings, stats) under the ISO
// 8601 date rule and show as SportsCardViews, each as it first shows.
//
//   cards::registerCardKind(cards::sportsCardKind());
#pragma once

#include "app/cards/card_kind.h"

namespace zorb::cards {

CardKind sportsCardKind();

}  // namespace zorb::cards
