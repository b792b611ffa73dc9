// The team card: a header with the team's logo and name beside the tabs
// "Overview", "Matches" and "Standings". "Overview" shows the game of the
// first row of the first results table; "Matches" the upcoming games of the
// schedule table, then one section per results table (three rows at first,
// then "Show more"); "Standings" the answer, then the standings table with
// a logo per team and the card team's own row highlighted. The card team
// is the card's abbreviation looked up in its league; without it the games
// cannot be built and those rows show nothing.
//
// Declarative nodes and pure functions; built on the main loop.
//
//   Node card = SportsTeamCardView(zorbCard, teamCard);
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "app/cards/kinds/sports/data/team_card.h"
#include "app/cards/stats_muse_team_data.h"
#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

inline const std::array<std::string, 3> kTeamTabs{"Overview", "Matches", "Standings"};

// The first standings entry whose abbreviation is the card's; none for an
// empty abbreviation (rows of unknown teams have an empty one too).
std::optional<int> highlightedStandingsRow(const std::vector<StatsMuseTeamData::Team>& entries,
                                           std::string_view abbreviation);

// `initialTab` chooses the first tab (0 in the app; review screens show the
// others).
ui::Node SportsTeamCardView(models::ZorbCard zorbCard, SportsTeamCard sportsTeamCard, int initialTab = 0,
                            double logoLength = 30, double horizontalSpacing = 12);

}  // namespace zorb::cards
