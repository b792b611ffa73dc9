// The stats card: an answer with an optional statistics table (markdown).
// Coding rules: sports_card_blocks.h.
//
// Plain immutable values; any thread.
//
//   if (card.visuals.table) draw(ParsedTable::fromMarkdown(*card.visuals.table));
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cards/kinds/sports/data/sports_card_blocks.h"

namespace zorb::cards {

struct StatVisuals {
  std::vector<std::string> images;  // web addresses
  SportsColors colors;
  std::optional<std::string> table;  // a markdown pipe table

  static StatVisuals decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

using SportsStatsCard = SportsCardRecord<StatVisuals>;

}  // namespace zorb::cards
