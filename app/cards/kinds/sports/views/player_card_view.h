// The player card: a header with the player's name, the player's team
// (looked up by the second cell of the first games table) and the tabs
// "Overview" and "More". "Overview" shows up to four headline statistic
// tiles from the first row of the first statistics table, then the
// biography facts; "More" shows the answer, a second selector over the
// lists "Stats", "Games" and "Splits" and the tables of the chosen list.
// The two selections are the view's only state and are independent, so a
// list chosen under "More" is still chosen after a visit to "Overview".
// Selection capsules take the card's plain colour; everything else that
// draws in the accent colour takes the card's accent colour.
//
// Declarative nodes and pure functions; built on the main loop.
//
//   Node card = SportsPlayerCardView(zorbCard, playerCard);
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cards/kinds/sports/data/player_card.h"
#include "app/cards/stats_muse_team_data.h"
#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

inline const std::array<std::string, 2> kPlayerTabs{"Overview", "More"};
inline const std::array<std::string, 3> kPlayerListTabs{"Stats", "Games", "Splits"};

// The tiles of the headline statistics "PTS", "REB", "AST", "FG%", "M",
// "G", "A" (in that order) whose header appears exactly in `headers`, at
// most `maxStats`; a key whose column has no cell in `row` gives no tile.
std::vector<std::pair<std::string, std::string>> recentStatPairs(const std::vector<std::string>& headers,
                                                                 const std::vector<std::string>& row,
                                                                 int maxStats);

// The headers and the first row (link texts) of the first statistics
// table, when it has a row.
struct RecentStats {
  std::vector<std::string> headers;
  std::vector<std::string> row;
};
std::optional<RecentStats> playerRecentStats(const SportsPlayerCard& card);

// The player's team: the second cell of the first games table's first row
// (its link text) as a key of the card's league.
std::optional<StatsMuseTeamData::Team> playerHeaderTeam(const SportsPlayerCard& card, const StatsMuseTeamData& data);

// The biography facts in their two rows; only absent sources are left out.
struct BioFact {
  std::string label;
  std::string value;
  friend bool operator==(const BioFact&, const BioFact&) = default;
};
std::array<std::vector<BioFact>, 2> playerBioFacts(const PlayerBio& bio);

ui::Node PlayerBioView(PlayerBio bio, double verticalSpacing = 12, double horizontalSpacing = 16);
ui::Node PlayerRecentStatsView(std::vector<std::string> headers, std::vector<std::string> row, int maxStats,
                               ui::Color accent);
ui::Node PlayerSecondaryStatView(std::vector<TeamItemMarkdown> items);

// `initialTab` and `initialList` choose the first selections (0 and 0 in
// the app; review screens show the others).
ui::Node SportsPlayerCardView(models::ZorbCard zorbCard, SportsPlayerCard sportsPlayerCard, int initialTab = 0,
                              int initialList = 0);

}  // namespace zorb::cards
