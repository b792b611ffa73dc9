// The box-score card: one game with both sides (name, abbreviation, season
// record, score, logo, link, player statistics tables, free-form team
// totals), its date and status, an optional markdown summary, and optional
// lists of events and scoring plays. The game and side records themselves
// (BoxscoreItem, BoxscoreTeam, Event, ScoringEvent) live with the shared
// card models, which also build them from table rows; their JSON coding is
// here. Coding rules: sports_card_blocks.h.
//
// Plain immutable values; any thread.
//
//   Result<SportsBoxscoreCard> card = JsonDecoder().decode<SportsBoxscoreCard>(text);
#pragma once

#include <string>
#include <vector>

#include "app/cards/kinds/sports/data/sports_card_blocks.h"
#include "app/cards/sports_data.h"

namespace zorb::cards {

struct BoxscoreVisuals {
  std::vector<std::string> images;  // web addresses
  SportsColors colors;
  BoxscoreItem boxscore;

  static BoxscoreVisuals decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

using SportsBoxscoreCard = SportsCardRecord<BoxscoreVisuals>;

}  // namespace zorb::cards

namespace zorb::foundation {

template <>
struct JsonCoding<cards::BoxscoreTeam> {
  static cards::BoxscoreTeam decode(const Decoder& d);
  static void encode(Encoder& e, const cards::BoxscoreTeam& v);
};
template <>
struct JsonCoding<cards::Event> {
  static cards::Event decode(const Decoder& d);
  static void encode(Encoder& e, const cards::Event& v);
};
template <>
struct JsonCoding<cards::ScoringEvent> {
  static cards::ScoringEvent decode(const Decoder& d);
  static void encode(Encoder& e, const cards::ScoringEvent& v);
};
template <>
struct JsonCoding<cards::BoxscoreItem> {
  static cards::BoxscoreItem decode(const Decoder& d);
  static void encode(Encoder& e, const cards::BoxscoreItem& v);
};

}  // namespace zorb::foundation
