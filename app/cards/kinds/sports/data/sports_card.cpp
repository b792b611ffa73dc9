/*
 * Reads the "variant" key first, then decodes the same JSON object again as the matching card
 * record, and encodes by handing over to whichever record is held.
 */
#include "app/cards/kinds/sports/data/sports_card.h"

namespace zorb::cards {

SportsCard SportsCard::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  const SportsCardType type = d.require<SportsCardType>("variant");
  // Needed before the switch: a bad variant text decodes to the stats kind as a filler, which
  // would otherwise be read as a stats card.
  if (d.failed()) return {};
  switch (type) {
    case SportsCardType::stats: return SportsCard(decoder.decode<SportsStatsCard>());
    case SportsCardType::team: return SportsCard(decoder.decode<SportsTeamCard>());
    case SportsCardType::player: return SportsCard(decoder.decode<SportsPlayerCard>());
    case SportsCardType::schedule: return SportsCard(decoder.decode<SportsScheduleCard>());
    case SportsCardType::boxscore: return SportsCard(decoder.decode<SportsBoxscoreCard>());
    case SportsCardType::standings: return SportsCard(decoder.decode<SportsStandingsCard>());
  }
  return {};
}

void SportsCard::encode(foundation::Encoder& encoder) const {
  std::visit([&](const auto& record) { record.encode(encoder); }, value_);
}

void addSportsCardCoder(CardPayloadCoders& coders) { coders.add<SportsCard>(kSportsCardType); }

}  // namespace zorb::cards
