// The sports card data that the shared card models read and build: games
// of a box score and a schedule, their sides, game events and the markdown
// tables of a sports card. Only the fields the table readers and team
// lookups use; the sports card models take these types over with their
// decoding when they are built.
//
// Plain values; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/cards/any_codable.h"

namespace zorb::cards {

struct TeamItemMarkdown {
  std::string scope;
  std::string table;  // a markdown pipe table
};

struct BoxscoreTeam {
  std::string name;
  std::string abbreviation;
  std::string record;
  std::int64_t score = 0;
  std::string logo;  // web address
  std::string url;   // web address
  std::vector<TeamItemMarkdown> playerStats;
  std::optional<std::map<std::string, AnyCodable>> teamStats;
};

struct Event {
  std::string type;
  std::optional<std::string> period;
  std::optional<std::string> minute;
  std::string team;
  std::optional<std::string> player;
  std::optional<std::string> relatedPlayer;
  std::optional<std::int64_t> homeTeamScore;
  std::optional<std::int64_t> awayTeamScore;
};

// One scoring play of a game.
struct ScoringEvent {
  std::string team;
  std::string description;
  std::int64_t homeTeamScore = 0;
  std::int64_t awayTeamScore = 0;
};

struct BoxscoreItem {
  std::string date;
  std::optional<std::string> status;
  BoxscoreTeam homeTeam;
  BoxscoreTeam awayTeam;
  std::optional<std::string> summary;
  std::optional<std::vector<Event>> events;
  std::optional<std::vector<ScoringEvent>> scoring;
};

struct TeamInfo {
  std::string name;
  std::string logo;  // web address
  std::optional<std::int64_t> score;
  std::string url;   // web address
};

struct ScheduleItem {
  std::string date;
  TeamInfo homeTeam;
  TeamInfo awayTeam;
  std::optional<std::string> time;
  std::optional<std::string> network;
  std::optional<std::string> status;
  std::optional<std::string> url;

  // The game's identity: date, time, status and the two team names run
  // together with nothing between them. Equality and hashing rest on it.
  std::string id() const {
    return date + time.value_or("") + status.value_or("") + homeTeam.name + awayTeam.name;
  }
  friend bool operator==(const ScheduleItem& a, const ScheduleItem& b) { return a.id() == b.id(); }
};

}  // namespace zorb::cards

template <>
struct std::hash<zorb::cards::ScheduleItem> {
  std::size_t operator()(const zorb::cards::ScheduleItem& item) const noexcept {
    return std::hash<std::string>{}(item.id());
  }
};
