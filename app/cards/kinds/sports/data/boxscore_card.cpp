/*
 * Maps the box-score JSON to its records through one constant field table per record, which pairs
 * each key with a struct member. The same table drives decoding and encoding, so a key added or
 * renamed there changes both directions at once. Decoding runs from the visuals down into the
 * game, then into its two sides, events and scoring plays, each with a table of its own. The
 * visuals carry their own decode and encode, while the shared game records get theirs through
 * JsonCoding specializations.
 */
#include "app/cards/kinds/sports/data/boxscore_card.h"

#include "app/cards/any_codable.h"

namespace zorb::cards {

namespace {

using foundation::codedField;
using foundation::field;

constexpr auto kBoxscoreVisualsFields = sportsVisualsFields("boxscore", &BoxscoreVisuals::boxscore);

// The logo and link use URLCoding, so both must be present for each side: a missing key, a null or
// an empty text fails the card, while a relative path is accepted and kept as written.
constexpr auto kBoxscoreTeamFields = foundation::jsonFields(
    field("name", &BoxscoreTeam::name),
    field("abbreviation", &BoxscoreTeam::abbreviation),
    field("record", &BoxscoreTeam::record),
    field("score", &BoxscoreTeam::score),
    codedField<URLCoding>("logo", &BoxscoreTeam::logo),
    codedField<URLCoding>("url", &BoxscoreTeam::url),
    field("playerStats", &BoxscoreTeam::playerStats),
    field("teamStats", &BoxscoreTeam::teamStats));

constexpr auto kEventFields = foundation::jsonFields(
    field("type", &Event::type),
    field("period", &Event::period),
    field("minute", &Event::minute),
    field("team", &Event::team),
    field("player", &Event::player),
    field("relatedPlayer", &Event::relatedPlayer),
    field("homeTeamScore", &Event::homeTeamScore),
    field("awayTeamScore", &Event::awayTeamScore));

constexpr auto kScoringEventFields = foundation::jsonFields(
    field("team", &ScoringEvent::team),
    field("description", &ScoringEvent::description),
    field("homeTeamScore", &ScoringEvent::homeTeamScore),
    field("awayTeamScore", &ScoringEvent::awayTeamScore));

// Each nested record is reached through the JsonCoding specialization of its member's type. The
// tables are local to this source file, yet the foundation functions below can name them through
// cards::, because an unnamed namespace is visible in the one around it.
constexpr auto kBoxscoreItemFields = foundation::jsonFields(
    field("date", &BoxscoreItem::date),
    field("status", &BoxscoreItem::status),
    field("homeTeam", &BoxscoreItem::homeTeam),
    field("awayTeam", &BoxscoreItem::awayTeam),
    field("summary", &BoxscoreItem::summary),
    field("events", &BoxscoreItem::events),
    field("scoring", &BoxscoreItem::scoring));

}  // namespace

BoxscoreVisuals BoxscoreVisuals::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<BoxscoreVisuals>(decoder, kBoxscoreVisualsFields);
}

void BoxscoreVisuals::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kBoxscoreVisualsFields);
}

}  // namespace zorb::cards

namespace zorb::foundation {

// These specializations stand in zorb::foundation because a template can only be specialized in
// its own namespace or one enclosing it. The records themselves need no coding members.
cards::BoxscoreTeam JsonCoding<cards::BoxscoreTeam>::decode(const Decoder& decoder) {
  return decodeFields<cards::BoxscoreTeam>(decoder, cards::kBoxscoreTeamFields);
}

void JsonCoding<cards::BoxscoreTeam>::encode(Encoder& encoder, const cards::BoxscoreTeam& v) {
  encodeFields(encoder, v, cards::kBoxscoreTeamFields);
}

cards::Event JsonCoding<cards::Event>::decode(const Decoder& decoder) {
  return decodeFields<cards::Event>(decoder, cards::kEventFields);
}

void JsonCoding<cards::Event>::encode(Encoder& encoder, const cards::Event& v) {
  encodeFields(encoder, v, cards::kEventFields);
}

cards::ScoringEvent JsonCoding<cards::ScoringEvent>::decode(const Decoder& decoder) {
  return decodeFields<cards::ScoringEvent>(decoder, cards::kScoringEventFields);
}

void JsonCoding<cards::ScoringEvent>::encode(Encoder& encoder, const cards::ScoringEvent& v) {
  encodeFields(encoder, v, cards::kScoringEventFields);
}

cards::BoxscoreItem JsonCoding<cards::BoxscoreItem>::decode(const Decoder& decoder) {
  return decodeFields<cards::BoxscoreItem>(decoder, cards::kBoxscoreItemFields);
}

void JsonCoding<cards::BoxscoreItem>::encode(Encoder& encoder, const cards::BoxscoreItem& v) {
  encodeFields(encoder, v, cards::kBoxscoreItemFields);
}

}  // namespace zorb::foundation
