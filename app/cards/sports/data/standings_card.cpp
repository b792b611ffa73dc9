#include "app/cards/sports/data/standings_card.h"

namespace zorb::cards {

TeamStanding TeamStanding::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  TeamStanding t;
  t.name = d.require<std::string>("name");
  t.abbreviation = d.require<std::string>("abbreviation");
  t.logo = requireURL(d, "logo");
  return t;
}

void TeamStanding::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("name", name);
  e.set("abbreviation", abbreviation);
  e.set("logo", logo);
}

StandingsTable StandingsTable::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  StandingsTable t;
  t.scope = d.require<std::string>("scope");
  t.teams = d.require<std::vector<TeamStanding>>("teams");
  t.table = d.require<std::string>("table");
  return t;
}

void StandingsTable::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("scope", scope);
  e.set("teams", teams);
  e.set("table", table);
}

StandingsVisuals StandingsVisuals::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  StandingsVisuals v;
  v.images = requireURLList(d, "images");
  v.colors = d.require<SportsColors>("colors");
  v.standings = d.require<std::vector<StandingsTable>>("standings");
  return v;
}

void StandingsVisuals::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  encodeURLList(e, "images", images);
  e.set("colors", colors);
  e.set("standings", standings);
}

}  // namespace zorb::cards
