#include "app/cards/sports/data/schedule_card.h"

namespace zorb::cards {

ScheduleDetails ScheduleDetails::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  ScheduleDetails s;
  s.scheduled = d.require<std::vector<ScheduleItem>>("scheduled");
  s.completed = d.require<std::vector<ScheduleItem>>("completed");
  return s;
}

void ScheduleDetails::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("scheduled", scheduled);
  e.set("completed", completed);
}

ScheduleVisuals ScheduleVisuals::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  ScheduleVisuals v;
  v.images = requireURLList(d, "images");
  v.colors = d.require<SportsColors>("colors");
  v.schedule = d.require<ScheduleDetails>("schedule");
  return v;
}

void ScheduleVisuals::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  encodeURLList(e, "images", images);
  e.set("colors", colors);
  e.set("schedule", schedule);
}

}  // namespace zorb::cards

namespace zorb::foundation {

cards::TeamInfo JsonCoding<cards::TeamInfo>::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  cards::TeamInfo t;
  t.name = d.require<std::string>("name");
  t.logo = cards::requireURL(d, "logo");
  t.score = d.optional<std::int64_t>("score");
  t.url = cards::requireURL(d, "url");
  return t;
}

void JsonCoding<cards::TeamInfo>::encode(Encoder& encoder, const cards::TeamInfo& v) {
  KeyedEncoder e(encoder);
  e.set("name", v.name);
  e.set("logo", v.logo);
  e.setIfPresent("score", v.score);
  e.set("url", v.url);
}

cards::ScheduleItem JsonCoding<cards::ScheduleItem>::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  cards::ScheduleItem s;
  s.date = d.require<std::string>("date");
  s.homeTeam = d.require<cards::TeamInfo>("homeTeam");
  s.awayTeam = d.require<cards::TeamInfo>("awayTeam");
  s.time = d.optional<std::string>("time");
  s.network = d.optional<std::string>("network");
  s.status = d.optional<std::string>("status");
  s.url = cards::optionalURL(d, "url");
  return s;
}

void JsonCoding<cards::ScheduleItem>::encode(Encoder& encoder, const cards::ScheduleItem& v) {
  KeyedEncoder e(encoder);
  e.set("date", v.date);
  e.set("homeTeam", v.homeTeam);
  e.set("awayTeam", v.awayTeam);
  e.setIfPresent("time", v.time);
  e.setIfPresent("network", v.network);
  e.setIfPresent("status", v.status);
  e.setIfPresent("url", v.url);
}

}  // namespace zorb::foundation
