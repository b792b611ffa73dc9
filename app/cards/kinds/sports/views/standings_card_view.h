// The standings card and the stats card: a strip in the card colour, the
// answer (server markdown drawn inline, else the plain text verbatim), then
// the card's tables, five rows at first with "Show more". Standings rows
// are numbered (or ranked by a "rank" column) and carry the logo of the
// team their team column names, looked up in the card's league on every
// evaluation; a row without a team cell, or a team not found, shows no logo.
//
// Declarative nodes and pure functions; built on the main loop.
//
//   Node card = SportsStandingsCardView(zorbCard, standingsCard);
#pragma once

#include <string>
#include <vector>

#include "app/cards/kinds/sports/data/standings_card.h"
#include "app/cards/kinds/sports/data/stats_card.h"
#include "app/cards/parsed_table.h"
#include "app/models/zorb_card.h"
#include "platform/ui/declarative/node.h"

namespace zorb::cards {

// One logo address per row of `table`: the logo of the team named in the
// row's team column, empty where none is found. Never reads past a row.
std::vector<std::string> standingsLogos(std::string_view sport, const ParsedTable& table, const StatsMuseTeamData& data,
                                        const StatsMuseTeamData::Log& log);

// One evaluation of a standings card's tables: each parsed, with the logo
// of every row. Nothing is kept between evaluations.
struct StandingsTableModel {
  std::string scope;
  ParsedTable table;
  std::vector<std::string> logos;
};
std::vector<StandingsTableModel> evaluateStandings(const SportsStandingsCard& card, const StatsMuseTeamData& data,
                                                   const StatsMuseTeamData::Log& log);

ui::Node SportsStandingsCardView(models::ZorbCard zorbCard, SportsStandingsCard sportsStandingsCard);
ui::Node SportsStatsCardView(models::ZorbCard zorbCard, SportsStatsCard sportsStatsCard);

}  // namespace zorb::cards
