// The schedule card: games still to be played and games already played.
// A game (ScheduleItem, with the shared card models) is identified by its
// date, time, status and team names (ScheduleItem::id); its JSON coding is
// here. Coding rules: sports_card_blocks.h.
//
// Plain immutable values; any thread.
//
//   for (const ScheduleItem& game : card.visuals.schedule.scheduled) show(game.id());
#pragma once

#include <string>
#include <vector>

#include "app/cards/kinds/sports/data/sports_card_blocks.h"
#include "app/cards/sports_data.h"

namespace zorb::cards {

struct ScheduleDetails {
  std::vector<ScheduleItem> scheduled;
  std::vector<ScheduleItem> completed;

  static ScheduleDetails decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct ScheduleVisuals {
  std::vector<std::string> images;  // web addresses
  SportsColors colors;
  ScheduleDetails schedule;

  static ScheduleVisuals decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

using SportsScheduleCard = SportsCardRecord<ScheduleVisuals>;

}  // namespace zorb::cards

namespace zorb::foundation {

template <>
struct JsonCoding<cards::TeamInfo> {
  static cards::TeamInfo decode(const Decoder& d);
  static void encode(Encoder& e, const cards::TeamInfo& v);
};
template <>
struct JsonCoding<cards::ScheduleItem> {
  static cards::ScheduleItem decode(const Decoder& d);
  static void encode(Encoder& e, const cards::ScheduleItem& v);
};

}  // namespace zorb::foundation
