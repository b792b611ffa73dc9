/*
 * Maps the schedule card's JSON to its records, with one field table per record serving both
 * directions. The visuals lead to two lists of games, and each game leads to its home and away
 * team. Types declared with this card code themselves, while the shared game and team types are
 * coded by JsonCoding specializations.
 */
#include "app/cards/kinds/sports/data/schedule_card.h"

namespace zorb::cards {

namespace {

using foundation::codedField;
using foundation::field;

// Which list a game stands in is taken from the payload; nothing here moves games between them by
// date or status.
constexpr auto kScheduleDetailsFields = foundation::jsonFields(
    field("scheduled", &ScheduleDetails::scheduled),
    field("completed", &ScheduleDetails::completed));

constexpr auto kScheduleVisualsFields = sportsVisualsFields("schedule", &ScheduleVisuals::schedule);

constexpr auto kTeamInfoFields = foundation::jsonFields(
    field("name", &TeamInfo::name),
    codedField<URLCoding>("logo", &TeamInfo::logo),
    field("score", &TeamInfo::score),
    codedField<URLCoding>("url", &TeamInfo::url));

// Unlike the two addresses of a team, a game's link may be missing or null and is then left out
// when encoding. A link that is present must still parse, so an empty text fails the card rather
// than meaning no link. Date and time have no coding of their own that would check their format.
constexpr auto kScheduleItemFields = foundation::jsonFields(
    field("date", &ScheduleItem::date),
    field("homeTeam", &ScheduleItem::homeTeam),
    field("awayTeam", &ScheduleItem::awayTeam),
    field("time", &ScheduleItem::time),
    field("network", &ScheduleItem::network),
    field("status", &ScheduleItem::status),
    codedField<OptionalURLCoding>("url", &ScheduleItem::url));

}  // namespace

ScheduleDetails ScheduleDetails::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<ScheduleDetails>(decoder, kScheduleDetailsFields);
}

void ScheduleDetails::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kScheduleDetailsFields);
}

ScheduleVisuals ScheduleVisuals::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<ScheduleVisuals>(decoder, kScheduleVisualsFields);
}

void ScheduleVisuals::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kScheduleVisualsFields);
}

}  // namespace zorb::cards

namespace zorb::foundation {

cards::TeamInfo JsonCoding<cards::TeamInfo>::decode(const Decoder& decoder) {
  return decodeFields<cards::TeamInfo>(decoder, cards::kTeamInfoFields);
}

void JsonCoding<cards::TeamInfo>::encode(Encoder& encoder, const cards::TeamInfo& v) {
  encodeFields(encoder, v, cards::kTeamInfoFields);
}

cards::ScheduleItem JsonCoding<cards::ScheduleItem>::decode(const Decoder& decoder) {
  return decodeFields<cards::ScheduleItem>(decoder, cards::kScheduleItemFields);
}

void JsonCoding<cards::ScheduleItem>::encode(Encoder& encoder, const cards::ScheduleItem& v) {
  encodeFields(encoder, v, cards::kScheduleItemFields);
}

}  // namespace zorb::foundation
