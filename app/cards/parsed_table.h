// ParsedTable: a markdown pipe table of a sports card as header cells and
// rows of cells, and the readers built on it: a recent-scores row as a
// finished game, a schedule row as an upcoming game, the team of each row,
// a football game's events split by team and its goal-scorer lines.
//
// Never fails on table text: whatever the lines hold becomes cells (the
// second line is taken as the separator and skipped). Rows may have any
// number of cells. Pure functions; any thread.
//
//   ParsedTable t = ParsedTable::fromMarkdown("| Rank | Team |\n|---|---|\n| 1 | [Celtics](u) |");
//   t.rows[0][1];  // "[Celtics](u)"
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cards/sports_data.h"
#include "app/cards/stats_muse_team_data.h"

namespace zorb::cards {

struct ParsedTable {
  std::vector<std::string> headers;
  std::vector<std::vector<std::string>> rows;

  static ParsedTable fromMarkdown(std::string_view text);

  // One team for each row, from the first header containing "team" (any
  // case); the empty team for a row whose team is unknown or that has no
  // cell there. Without a team column, logs "No team column: [...]" at the
  // error level and gives one empty team per row.
  std::vector<StatsMuseTeamData::Team> teamColumnEntries(std::string_view league, const StatsMuseTeamData& data,
                                                         const StatsMuseTeamData::Log& log) const;
};

// The text of a markdown link "[text](address)" when the cell begins with
// "[" and holds a "]"; the cell unchanged otherwise.
std::string linkText(std::string_view cell);

// "Date | Home/away | Opponent | W 102-98 | ..." (exactly five cells): the
// card's team as home side with the first score, the opponent (looked up in
// the league) as away side with the second; none when a cell does not read.
std::optional<BoxscoreItem> boxscoreItemFromTableRow(std::string_view league, const StatsMuseTeamData::Team& team,
                                                     const std::vector<std::string>& row,
                                                     const StatsMuseTeamData& data);

// "Date | ... | Opponent | Time | ..." (at least four cells); a shorter row
// logs "matchRowToUpcomingScheduleItem: invalid row [...]" at the error
// level. None when the opponent is unknown.
std::optional<ScheduleItem> matchRowToUpcomingScheduleItem(std::string_view league,
                                                           const StatsMuseTeamData::Team& team,
                                                           const std::vector<std::string>& row,
                                                           const StatsMuseTeamData& data,
                                                           const StatsMuseTeamData::Log& log);

struct ParsedTeamEvent {
  std::string type;
  std::string player;
  std::optional<std::string> period;
  std::optional<std::string> minute;
};

struct ParsedTeamEvents {
  std::vector<ParsedTeamEvent> homeTeamEvents;
  std::vector<ParsedTeamEvent> awayTeamEvents;
  // The events with a player, by exact team name.
  static ParsedTeamEvents fromEvents(const std::vector<Event>& events, std::string_view homeTeam,
                                     std::string_view awayTeam);
};

// "Name 12', 80' (P)": one line per scorer of goals and penalty goals that
// carry a minute, scorers in order of first goal.
std::vector<std::string> goalScorerLines(const std::vector<ParsedTeamEvent>& events);

// `strings` as a printed list: ["a", "b \"c\""].
std::string printedList(const std::vector<std::string>& strings);

}  // namespace zorb::cards
