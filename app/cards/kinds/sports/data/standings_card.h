// The standings card: one or more standings tables, each a markdown table
// with the scope it covers and its teams. Coding rules: sports_card_blocks.h.
//
// Plain immutable values; any thread.
//
//   for (const StandingsTable& t : card.visuals.standings) draw(t.table);
#pragma once

#include <string>
#include <vector>

#include "app/cards/kinds/sports/data/sports_card_blocks.h"

namespace zorb::cards {

struct TeamStanding {
  std::string name;
  std::string abbreviation;
  std::string logo;  // web address

  static TeamStanding decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct StandingsTable {
  std::string scope;
  std::vector<TeamStanding> teams;
  std::string table;  // a markdown pipe table

  static StandingsTable decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct StandingsVisuals {
  std::vector<std::string> images;  // web addresses
  SportsColors colors;
  std::vector<StandingsTable> standings;

  static StandingsVisuals decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

using SportsStandingsCard = SportsCardRecord<StandingsVisuals>;

}  // namespace zorb::cards
