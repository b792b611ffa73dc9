// SportsCard: one decoded sports card of any of the six kinds, chosen by
// the payload's "variant" and never by the shape of its "visuals". It is
// the payload of an answer card whose type is "sports_card": its keys stand
// in the answer card's own object, and encoding writes them back there.
// A card decodes whole or fails with the JSON decoder's error and its key
// path; there is no default kind.
//
// Plain immutable value; any thread.
//
//   CardPayloadCoders coders = CardPayloadCoders::builtIn();
//   addSportsCardCoder(coders);
//   if (const auto* card = zorbCard.payloadAs<SportsCard>()) {
//     if (const SportsPlayerCard* player = card->as<SportsPlayerCard>()) ...
//   }
#pragma once

#include <variant>

#include "app/cards/card_payload_coders.h"
#include "app/cards/kinds/sports/data/boxscore_card.h"
#include "app/cards/kinds/sports/data/player_card.h"
#include "app/cards/kinds/sports/data/schedule_card.h"
#include "app/cards/kinds/sports/data/sports_card_blocks.h"
#include "app/cards/kinds/sports/data/standings_card.h"
#include "app/cards/kinds/sports/data/stats_card.h"
#include "app/cards/kinds/sports/data/team_card.h"

namespace zorb::cards {

class SportsCard {
 public:
  // In the order of SportsCardType.
  using Value = std::variant<SportsStatsCard, SportsTeamCard, SportsPlayerCard, SportsScheduleCard,
                             SportsBoxscoreCard, SportsStandingsCard>;

  SportsCard() = default;

  SportsCardType kind() const { return static_cast<SportsCardType>(value_.index()); }
  const Value& value() const { return value_; }
  template <class T>
  const T* as() const {
    return std::get_if<T>(&value_);
  }

  static SportsCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;

 private:
  explicit SportsCard(Value value) : value_(std::move(value)) {}
  Value value_;
};

// The answer-card type string of sports cards.
inline constexpr const char* kSportsCardType = "sports_card";

// Adds the sports card payload to a table of card payload coders.
void addSportsCardCoder(CardPayloadCoders& coders);

}  // namespace zorb::cards
