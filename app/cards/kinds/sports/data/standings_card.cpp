/*
 * Maps the standings visuals to and from JSON, with one field table for each struct. Decoding and
 * encoding read the same table, so a key and its member stay paired in both directions. The
 * standings text passes through as a plain string and is not parsed here.
 */
#include "app/cards/kinds/sports/data/standings_card.h"

namespace zorb::cards {

namespace {

using foundation::codedField;
using foundation::field;

// The logo goes through URLCoding, unlike the two plain names, because an empty logo address has
// to fail the decode.
constexpr auto kTeamStandingFields = foundation::jsonFields(
    field("name", &TeamStanding::name),
    field("abbreviation", &TeamStanding::abbreviation),
    codedField<URLCoding>("logo", &TeamStanding::logo));

constexpr auto kStandingsTableFields = foundation::jsonFields(
    field("scope", &StandingsTable::scope),
    field("teams", &StandingsTable::teams),
    field("table", &StandingsTable::table));

// Names just the key that sets this card apart from the other sports visuals.
constexpr auto kStandingsVisualsFields = sportsVisualsFields("standings", &StandingsVisuals::standings);

}  // namespace

TeamStanding TeamStanding::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<TeamStanding>(decoder, kTeamStandingFields);
}

void TeamStanding::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kTeamStandingFields);
}

StandingsTable StandingsTable::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<StandingsTable>(decoder, kStandingsTableFields);
}

void StandingsTable::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kStandingsTableFields);
}

StandingsVisuals StandingsVisuals::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<StandingsVisuals>(decoder, kStandingsVisualsFields);
}

void StandingsVisuals::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kStandingsVisualsFields);
}

}  // namespace zorb::cards
