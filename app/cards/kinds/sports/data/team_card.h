// The team card: who the team is (name, abbreviation, optional market and
// nickname, logo), its colours, one standings table, the tables of its
// results, one schedule table and its statistics tables. The tables stay
// markdown text; the view parses them. Coding rules: sports_card_blocks.h.
//
// Plain immutable values; any thread.
//
//   const TeamDetails& team = card.visuals.team;
//   ParsedTable standings = ParsedTable::fromMarkdown(team.standings.table);
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cards/kinds/sports/data/sports_card_blocks.h"

namespace zorb::cards {

struct TeamBio {
  std::string name;
  std::string abbreviation;
  std::optional<std::string> market;
  std::optional<std::string> nickname;
  std::string logo;  // web address

  static TeamBio decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct TeamDetails {
  TeamBio bio;
  TeamItemMarkdown standings;
  std::vector<TeamItemMarkdown> scores;
  TeamItemMarkdown schedule;
  std::vector<TeamItemMarkdown> stats;

  static TeamDetails decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct TeamVisuals {
  std::vector<std::string> images;  // web addresses
  SportsColors colors;
  TeamDetails team;

  static TeamVisuals decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

using SportsTeamCard = SportsCardRecord<TeamVisuals>;

}  // namespace zorb::cards
