// The schedule card: a strip in the card colour, then the games still to
// be played as compact rows (home team above away team, the day and start
// time at the trailing side, no scores), repeated games dropped by their
// identity, three games at first with "Show more" for the rest. Played
// games never show.
//
// Declarative nodes and pure functions; built on the main loop.
//
//   Node card = SportsScheduleCardView(zorbCard, scheduleCard);
#pragma once

#include <vector>

#include "app/cards/kinds/sports/data/schedule_card.h"
#include "app/cards/kinds/sports/views/score_rows.h"
#include "app/models/zorb_card.h"
#include "platform/foundation/date.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

// The games in list order, each identity kept once (its first entry).
std::vector<ScheduleItem> uniqueScheduleItems(const std::vector<ScheduleItem>& games);
// The compact row of a game to come: the day label, then the time on a
// second line when there is one.
ScoreItem scheduleScoreItem(const ScheduleItem& game, foundation::Date now);

ui::Node ScheduleItemCompactView(ScheduleItem schedule);
// `startExpanded` shows every game at first (for review screens).
ui::Node SportsScheduleCardView(models::ZorbCard zorbCard, SportsScheduleCard sportsScheduleCard,
                                bool startExpanded = false);

}  // namespace zorb::cards
