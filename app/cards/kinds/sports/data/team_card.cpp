/*
 * Maps the team visuals to and from JSON through one field table per struct, read by both decode
 * and encode, so a new member needs a single entry here to travel both ways.
 */
#include "app/cards/kinds/sports/data/team_card.h"

namespace zorb::cards {

namespace {

using foundation::codedField;
using foundation::field;

// Market and nickname are optional members, so a team can come without them; the logo is coded as
// an address, and an empty one is refused.
constexpr auto kTeamBioFields = foundation::jsonFields(
    field("name", &TeamBio::name),
    field("abbreviation", &TeamBio::abbreviation),
    field("market", &TeamBio::market),
    field("nickname", &TeamBio::nickname),
    codedField<URLCoding>("logo", &TeamBio::logo));

// Standings and schedule hold one table each, scores and stats a list. The member types decide
// this, so the JSON shape changes with the struct.
constexpr auto kTeamDetailsFields = foundation::jsonFields(
    field("bio", &TeamDetails::bio),
    field("standings", &TeamDetails::standings),
    field("scores", &TeamDetails::scores),
    field("schedule", &TeamDetails::schedule),
    field("stats", &TeamDetails::stats));

constexpr auto kTeamVisualsFields = sportsVisualsFields("team", &TeamVisuals::team);

}  // namespace

TeamBio TeamBio::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<TeamBio>(decoder, kTeamBioFields);
}

void TeamBio::encode(foundation::Encoder& encoder) const { foundation::encodeFields(encoder, *this, kTeamBioFields); }

TeamDetails TeamDetails::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<TeamDetails>(decoder, kTeamDetailsFields);
}

void TeamDetails::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kTeamDetailsFields);
}

TeamVisuals TeamVisuals::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<TeamVisuals>(decoder, kTeamVisualsFields);
}

void TeamVisuals::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kTeamVisualsFields);
}

}  // namespace zorb::cards
