// The box-score card: one game in the card frame, tinted with the card's
// accent colour. Under the full score row, football ("fc") shows each
// side's goal scorers in two columns and basketball ("nba") the game's
// summary table (five rows, then "Show more"); other sports, and a game
// view without a sport (the team card's), show the score row alone. The
// result text is the status ("Score" when absent), a line break and the
// date as formatScheduleDate gives it.
//
// Declarative nodes; built on the main loop; no state of their own.
//
//   Node card = SportsBoxscoreCardView(zorbCard, boxscoreCard);
#pragma once

#include <optional>
#include <string>

#include "app/cards/kinds/sports/data/boxscore_card.h"
#include "app/cards/kinds/sports/views/score_rows.h"
#include "app/cards/parsed_table.h"
#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

// "Final\nToday": the status or "Score", then the date's day label.
std::string boxscoreResultText(const BoxscoreItem& game, models::Date now);
ScoreItem boxscoreScoreItem(const BoxscoreItem& game, models::Date now);

ui::Node FootballParsedTeamEventsView(ParsedTeamEvents events, double horizontalSpacing = 12,
                                      double verticalSpacing = 8);
ui::Node BoxscoreItemView(BoxscoreItem boxscore, std::optional<std::string> sport, double verticalSpacing = 20);
ui::Node BoxscoreItemCompactView(BoxscoreItem boxscore);
ui::Node SportsBoxscoreCardView(models::ZorbCard zorbCard, SportsBoxscoreCard sportsBoxscoreCard);

}  // namespace zorb::cards
