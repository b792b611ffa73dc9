#include "app/cards/sports/data/team_card.h"

namespace zorb::cards {

TeamBio TeamBio::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  TeamBio b;
  b.name = d.require<std::string>("name");
  b.abbreviation = d.require<std::string>("abbreviation");
  b.market = d.optional<std::string>("market");
  b.nickname = d.optional<std::string>("nickname");
  b.logo = requireURL(d, "logo");
  return b;
}

void TeamBio::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("name", name);
  e.set("abbreviation", abbreviation);
  e.setIfPresent("market", market);
  e.setIfPresent("nickname", nickname);
  e.set("logo", logo);
}

TeamDetails TeamDetails::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  TeamDetails t;
  t.bio = d.require<TeamBio>("bio");
  t.standings = d.require<TeamItemMarkdown>("standings");
  t.scores = d.require<std::vector<TeamItemMarkdown>>("scores");
  t.schedule = d.require<TeamItemMarkdown>("schedule");
  t.stats = d.require<std::vector<TeamItemMarkdown>>("stats");
  return t;
}

void TeamDetails::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("bio", bio);
  e.set("standings", standings);
  e.set("scores", scores);
  e.set("schedule", schedule);
  e.set("stats", stats);
}

TeamVisuals TeamVisuals::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  TeamVisuals v;
  v.images = requireURLList(d, "images");
  v.colors = d.require<SportsColors>("colors");
  v.team = d.require<TeamDetails>("team");
  return v;
}

void TeamVisuals::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  encodeURLList(e, "images", images);
  e.set("colors", colors);
  e.set("team", team);
}

}  // namespace zorb::cards
