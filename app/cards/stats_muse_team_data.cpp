#include "app/cards/stats_muse_team_data.h"

#include <array>
#include <fstream>
#include <sstream>
#include <utility>

#include "app/cards/card_image_request.h"
#include "app/telemetry/app_log.h"
#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_decoder.h"
#include "platform/foundation/unicode_text.h"

#ifndef ZORB_CARDS_RESOURCE_DIR
#define ZORB_CARDS_RESOURCE_DIR "."
#endif

namespace zorb::cards {

namespace {

struct TeamRecord {
  StatsMuseTeamData::Team team;
  static TeamRecord decode(const foundation::Decoder& decoder) {
    foundation::KeyedDecoder d(decoder);
    StatsMuseTeamData::Team t;
    t.name = d.require<std::string>("name");
    t.abbreviation = d.require<std::string>("abbreviation");
    t.market = d.optional<std::string>("market");
    t.nickname = d.optional<std::string>("nickname");
    t.logo = d.require<std::string>("logo");
    t.league = d.require<std::string>("league");
    return {std::move(t)};
  }
};

struct LeagueRecord {
  std::map<std::string, TeamRecord> teams;
  static LeagueRecord decode(const foundation::Decoder& decoder) {
    foundation::KeyedDecoder d(decoder);
    return {d.require<std::map<std::string, TeamRecord>>("teams")};
  }
};

struct TableRecord {
  LeagueRecord fc, mlb, nfl, nba;
  static TableRecord decode(const foundation::Decoder& decoder) {
    foundation::KeyedDecoder d(decoder);
    return {d.require<LeagueRecord>("fc"), d.require<LeagueRecord>("mlb"), d.require<LeagueRecord>("nfl"),
            d.require<LeagueRecord>("nba")};
  }
};

StatsMuseTeamData::LeagueData leagueOf(const LeagueRecord& record) {
  StatsMuseTeamData::LeagueData league;
  for (const auto& [key, team] : record.teams) league.teams.emplace(key, team.team);
  return league;
}

const std::map<std::string, StatsMuseTeamData::Team>& emptyTeams() {
  static const std::map<std::string, StatsMuseTeamData::Team> empty;
  return empty;
}

const std::map<std::string, std::string, std::less<>>& teamNameAliases() {
  static const std::map<std::string, std::string, std::less<>> aliases{
      {"Celta Vigo", "RC Celta de Vigo"},  {"Nottm Forest", "Nottingham Forest"}, {"Man City", "Manchester City"},
      {"Man United", "Manchester United"}, {"Wolves", "Wolverhampton Wanderers"},
  };
  return aliases;
}

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Either text begins or ends with the other; both are already in NFC, and
// an empty side matches nothing.
bool namesMatch(std::string_view name, std::string_view text) {
  if (name.empty() || text.empty()) return false;
  return startsWith(name, text) || endsWith(name, text) || startsWith(text, name) || endsWith(text, name);
}

// A full address, or a path on the asset server, as it is.
std::string addressOrPlaceholder(const std::string& text) {
  return isCardImageAddress(text) ? text : std::string(kTeamPlaceholderURL);
}

}  // namespace

BoxscoreTeam StatsMuseTeamData::Team::boxscoreTeam(std::string record, std::int64_t score) const {
  BoxscoreTeam t;
  t.name = name;
  t.abbreviation = abbreviation;
  t.record = std::move(record);
  t.score = score;
  t.logo = addressOrPlaceholder(logo);
  t.url = std::string(kTeamPlaceholderURL);
  t.teamStats = std::map<std::string, AnyCodable>{};
  return t;
}

TeamInfo StatsMuseTeamData::Team::teamInfo() const {
  return {name, addressOrPlaceholder(logo), std::nullopt, std::string(kTeamPlaceholderURL)};
}

Result<StatsMuseTeamData> StatsMuseTeamData::parse(std::string_view json) {
  Result<TableRecord> record = foundation::JsonDecoder().decode<TableRecord>(json);
  if (!record.ok()) return record.error();
  return StatsMuseTeamData{leagueOf(record->fc), leagueOf(record->mlb), leagueOf(record->nfl), leagueOf(record->nba)};
}

StatsMuseTeamData StatsMuseTeamData::load(const std::filesystem::path& file, const Log& log) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    log("No statsMuseTeamData.json", foundation::LogLevel::error);
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  Result<StatsMuseTeamData> data = parse(text.str());
  if (!data.ok()) {
    log("statsMuseTeamData.json error decoding: " + data.error().describe(), foundation::LogLevel::error);
    return {};
  }
  return std::move(*data);
}

const StatsMuseTeamData& StatsMuseTeamData::shared() {
  static const StatsMuseTeamData data =
      load(std::filesystem::path(ZORB_CARDS_RESOURCE_DIR) / "statsMuseTeamData.json",
           [](std::string_view m, foundation::LogLevel l) { telemetry::logMessage(m, l); });
  return data;
}

const std::map<std::string, StatsMuseTeamData::Team>& StatsMuseTeamData::teams(std::string_view league) const {
  if (league == "fc") return fc.teams;
  if (league == "mlb") return mlb.teams;
  if (league == "nfl") return nfl.teams;
  if (league == "nba") return nba.teams;
  return emptyTeams();
}

std::optional<StatsMuseTeamData::Team> StatsMuseTeamData::lookupTeam(std::string_view league,
                                                                     std::string_view key) const {
  const auto& all = teams(league);
  auto it = all.find(std::string(key));
  if (it == all.end()) return std::nullopt;
  return it->second;
}

std::optional<StatsMuseTeamData::Team> StatsMuseTeamData::findTeam(std::string_view league,
                                                                   std::string_view text) const {
  std::string wanted(text);
  if (auto alias = teamNameAliases().find(text); alias != teamNameAliases().end()) wanted = alias->second;
  wanted = foundation::toNfc(wanted);
  if (wanted.empty()) return std::nullopt;
  for (const auto& [key, team] : teams(league)) {
    if (namesMatch(foundation::toNfc(team.name), wanted) || namesMatch(foundation::toNfc(team.abbreviation), wanted) ||
        (team.nickname && namesMatch(foundation::toNfc(*team.nickname), wanted))) {
      return team;
    }
  }
  return std::nullopt;
}

}  // namespace zorb::cards
