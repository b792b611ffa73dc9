/*
 * Converts a finished or running game between JSON and the card's structs. The visuals object
 * holds images, colours and one boxscore; the boxscore in turn pulls in two teams and optional
 * lists of events and scoring plays, each through its own JsonCoding specialization. Each encode
 * mirrors its decode key by key, so a field added to one has to be added to the other. Required
 * fields are set directly, and optional ones are written only when present.
 */
#include "app/cards/sports/data/boxscore_card.h"

#include "app/cards/any_codable.h"

namespace zorb::cards {

BoxscoreVisuals BoxscoreVisuals::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  BoxscoreVisuals v;
  // The images go through the URL list helpers in both directions, unlike the nested objects
  // below, which use their own coding.
  v.images = requireURLList(d, "images");
  v.colors = d.require<SportsColors>("colors");
  v.boxscore = d.require<BoxscoreItem>("boxscore");
  return v;
}

void BoxscoreVisuals::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  encodeURLList(e, "images", images);
  e.set("colors", colors);
  e.set("boxscore", boxscore);
}

}  // namespace zorb::cards

namespace zorb::foundation {

// The members of a JsonCoding specialization have to be defined in a namespace that encloses the
// template, which is why this part sits in foundation and names the card types with cards::.
cards::BoxscoreTeam JsonCoding<cards::BoxscoreTeam>::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  cards::BoxscoreTeam t;
  t.name = d.require<std::string>("name");
  t.abbreviation = d.require<std::string>("abbreviation");
  t.record = d.require<std::string>("record");
  t.score = d.require<std::int64_t>("score");
  t.logo = cards::requireURL(d, "logo");
  t.url = cards::requireURL(d, "url");
  t.playerStats = d.require<std::vector<cards::TeamItemMarkdown>>("playerStats");
  // The statistics have no fixed set of names, so they are kept as a map from name to a value of
  // open type; this is the team's only optional field.
  t.teamStats = d.optional<std::map<std::string, cards::AnyCodable>>("teamStats");
  return t;
}

void JsonCoding<cards::BoxscoreTeam>::encode(Encoder& encoder, const cards::BoxscoreTeam& v) {
  KeyedEncoder e(encoder);
  e.set("name", v.name);
  e.set("abbreviation", v.abbreviation);
  e.set("record", v.record);
  e.set("score", v.score);
  e.set("logo", v.logo);
  e.set("url", v.url);
  e.set("playerStats", v.playerStats);
  e.setIfPresent("teamStats", v.teamStats);
}

// Type and team are required because events are sorted by them; the rest depends on the kind of
// event. An event without a player decodes but is passed over by ParsedTeamEvents::fromEvents.
cards::Event JsonCoding<cards::Event>::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  cards::Event ev;
  ev.type = d.require<std::string>("type");
  ev.period = d.optional<std::string>("period");
  // The minute is text, not a number, so it can be joined unchanged into a scorer line.
  ev.minute = d.optional<std::string>("minute");
  ev.team = d.require<std::string>("team");
  ev.player = d.optional<std::string>("player");
  ev.relatedPlayer = d.optional<std::string>("relatedPlayer");
  ev.homeTeamScore = d.optional<std::int64_t>("homeTeamScore");
  ev.awayTeamScore = d.optional<std::int64_t>("awayTeamScore");
  return ev;
}

void JsonCoding<cards::Event>::encode(Encoder& encoder, const cards::Event& v) {
  KeyedEncoder e(encoder);
  e.set("type", v.type);
  e.setIfPresent("period", v.period);
  e.setIfPresent("minute", v.minute);
  e.set("team", v.team);
  e.setIfPresent("player", v.player);
  e.setIfPresent("relatedPlayer", v.relatedPlayer);
  e.setIfPresent("homeTeamScore", v.homeTeamScore);
  e.setIfPresent("awayTeamScore", v.awayTeamScore);
}

// Unlike in an event, both scores are required here, so each scoring entry carries a full score.
cards::ScoringEvent JsonCoding<cards::ScoringEvent>::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  cards::ScoringEvent s;
  s.team = d.require<std::string>("team");
  s.description = d.require<std::string>("description");
  s.homeTeamScore = d.require<std::int64_t>("homeTeamScore");
  s.awayTeamScore = d.require<std::int64_t>("awayTeamScore");
  return s;
}

void JsonCoding<cards::ScoringEvent>::encode(Encoder& encoder, const cards::ScoringEvent& v) {
  KeyedEncoder e(encoder);
  e.set("team", v.team);
  e.set("description", v.description);
  e.set("homeTeamScore", v.homeTeamScore);
  e.set("awayTeamScore", v.awayTeamScore);
}

cards::BoxscoreItem JsonCoding<cards::BoxscoreItem>::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  cards::BoxscoreItem b;
  b.date = d.require<std::string>("date");
  b.status = d.optional<std::string>("status");
  // Both teams are required in full; a game with only one side known does not decode.
  b.homeTeam = d.require<cards::BoxscoreTeam>("homeTeam");
  b.awayTeam = d.require<cards::BoxscoreTeam>("awayTeam");
  b.summary = d.optional<std::string>("summary");
  b.events = d.optional<std::vector<cards::Event>>("events");
  b.scoring = d.optional<std::vector<cards::ScoringEvent>>("scoring");
  return b;
}

void JsonCoding<cards::BoxscoreItem>::encode(Encoder& encoder, const cards::BoxscoreItem& v) {
  KeyedEncoder e(encoder);
  e.set("date", v.date);
  e.setIfPresent("status", v.status);
  e.set("homeTeam", v.homeTeam);
  e.set("awayTeam", v.awayTeam);
  e.setIfPresent("summary", v.summary);
  // The optional wraps the whole list, so a missing list and an empty one remain two different
  // states in the struct.
  e.setIfPresent("events", v.events);
  e.setIfPresent("scoring", v.scoring);
}

}  // namespace zorb::foundation
