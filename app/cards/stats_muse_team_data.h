// StatsMuseTeamData: the app's table of known teams of four leagues ("fc",
// "mlb", "nfl", "nba"), read from the resource file statsMuseTeamData.json
// ({"nba": {"teams": {"<key>": {"name", "abbreviation", "market",
// "nickname", "logo", "league"}}}, ...}), and the lookups into it.
//
// `shared()` loads the shipped file once (safe under concurrent first use)
// and is read-only afterwards; a missing or broken file is logged and gives
// four empty leagues. Teams of a league are visited in key order. Every
// lookup is a pure function of its arguments; any thread.
//
//   const StatsMuseTeamData& data = StatsMuseTeamData::shared();
//   std::optional<StatsMuseTeamData::Team> t = data.findTeam("fc", "Man City");
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/cards/sports_data.h"
#include "platform/foundation/log_level.h"
#include "platform/runtime/result.h"

namespace zorb::cards {

struct StatsMuseTeamData {
  struct Team {
    std::string name;
    std::string abbreviation;
    std::optional<std::string> market;
    std::optional<std::string> nickname;
    std::string logo;  // text of the logo's web address
    std::string league;

    // A box-score side of this team with the given record and score.
    BoxscoreTeam boxscoreTeam(std::string record, std::int64_t score) const;
    // A schedule side of this team, without a score.
    TeamInfo teamInfo() const;
    friend bool operator==(const Team&, const Team&) = default;
  };
  struct LeagueData {
    std::map<std::string, Team> teams;
  };

  LeagueData fc;
  LeagueData mlb;
  LeagueData nfl;
  LeagueData nba;

  using Log = std::function<void(std::string_view message, foundation::LogLevel level)>;

  // The table of the shipped resource file, loaded on first use.
  static const StatsMuseTeamData& shared();
  // Reads a table file; a missing file logs "No statsMuseTeamData.json", a
  // broken one "statsMuseTeamData.json error decoding: <error>", both at
  // the error level, and either gives four empty leagues.
  static StatsMuseTeamData load(const std::filesystem::path& file, const Log& log);
  static Result<StatsMuseTeamData> parse(std::string_view json);

  // The teams of a league key ("fc", "mlb", "nfl", "nba", exactly); empty
  // for any other key.
  const std::map<std::string, Team>& teams(std::string_view league) const;
  // The team stored under `key` (exact, case-sensitive), or none.
  std::optional<Team> lookupTeam(std::string_view league, std::string_view key) const;
  // The first team (in key order) whose name, abbreviation or nickname
  // starts or ends with `text`, or that `text` starts or ends with; five
  // short club names are first replaced by their full names. Texts compare
  // under canonical equivalence. An empty text, or a team's empty name,
  // abbreviation or nickname, matches nothing.
  std::optional<Team> findTeam(std::string_view league, std::string_view text) const;
};

// The web address standing in for a team's page, and for its logo when the
// logo text is not an address.
inline constexpr std::string_view kTeamPlaceholderURL = "https://zorb.ai/";

}  // namespace zorb::cards
