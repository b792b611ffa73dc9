#include "app/cards/sports/data/player_card.h"

namespace zorb::cards {

PlayerImage PlayerImage::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  PlayerImage i;
  i.url = requireURL(d, "url");
  i.alt = d.require<std::string>("alt");
  return i;
}

void PlayerImage::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("url", url);
  e.set("alt", alt);
}

PlayerBio PlayerBio::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  PlayerBio b;
  b.active = d.optional<bool>("active");
  b.image = d.optional<PlayerImage>("image");
  b.usedName = d.optional<std::string>("usedName");
  b.position = d.optional<std::string>("position");
  b.jerseyNumber = d.optional<std::string>("jerseyNumber");
  b.heightFeetInches = d.optional<std::string>("heightFeetInches");
  b.weightLbs = d.optional<std::int64_t>("weightLbs");
  b.birthdate = d.optional<std::string>("birthdate");
  b.birthplace = d.optional<std::string>("birthplace");
  b.age = d.optional<std::int64_t>("age");
  b.college = d.optional<std::string>("college");
  b.drafted = d.optional<std::string>("drafted");
  b.experience = d.optional<std::string>("experience");
  b.heightCentimeters = d.optional<std::string>("heightCentimeters");
  b.weightKgs = d.optional<std::int64_t>("weightKgs");
  b.nationality = d.optional<std::string>("nationality");
  b.preferredFoot = d.optional<std::string>("preferredFoot");
  return b;
}

void PlayerBio::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("active", active);
  e.setIfPresent("image", image);
  e.setIfPresent("usedName", usedName);
  e.setIfPresent("position", position);
  e.setIfPresent("jerseyNumber", jerseyNumber);
  e.setIfPresent("heightFeetInches", heightFeetInches);
  e.setIfPresent("weightLbs", weightLbs);
  e.setIfPresent("birthdate", birthdate);
  e.setIfPresent("birthplace", birthplace);
  e.setIfPresent("age", age);
  e.setIfPresent("college", college);
  e.setIfPresent("drafted", drafted);
  e.setIfPresent("experience", experience);
  e.setIfPresent("heightCentimeters", heightCentimeters);
  e.setIfPresent("weightKgs", weightKgs);
  e.setIfPresent("nationality", nationality);
  e.setIfPresent("preferredFoot", preferredFoot);
}

PlayerDetails PlayerDetails::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  PlayerDetails p;
  p.bio = d.require<PlayerBio>("bio");
  p.stats = d.require<std::vector<TeamItemMarkdown>>("stats");
  p.games = d.require<std::vector<TeamItemMarkdown>>("games");
  p.splits = d.require<std::vector<TeamItemMarkdown>>("splits");
  return p;
}

void PlayerDetails::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("bio", bio);
  e.set("stats", stats);
  e.set("games", games);
  e.set("splits", splits);
}

PlayerVisuals PlayerVisuals::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  PlayerVisuals v;
  v.images = requireURLList(d, "images");
  v.colors = d.require<SportsColors>("colors");
  v.player = d.require<PlayerDetails>("player");
  return v;
}

void PlayerVisuals::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  encodeURLList(e, "images", images);
  e.set("colors", colors);
  e.set("player", player);
}

}  // namespace zorb::cards
