// The player card: a biography (seventeen optional facts, heights and
// weights each in two unit systems that are never converted into each
// other) and three lists of labelled markdown tables: statistics, games
// and splits. Coding rules: sports_card_blocks.h.
//
// Plain immutable values; any thread.
//
//   const PlayerBio& bio = card.visuals.player.bio;
//   if (bio.heightFeetInches) show(*bio.heightFeetInches);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/cards/kinds/sports/data/sports_card_blocks.h"

namespace zorb::cards {

struct PlayerImage {
  std::string url;  // web address
  std::string alt;

  static PlayerImage decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct PlayerBio {
  std::optional<bool> active;
  std::optional<PlayerImage> image;
  std::optional<std::string> usedName;
  std::optional<std::string> position;
  std::optional<std::string> jerseyNumber;
  std::optional<std::string> heightFeetInches;
  std::optional<std::int64_t> weightLbs;
  std::optional<std::string> birthdate;
  std::optional<std::string> birthplace;
  std::optional<std::int64_t> age;
  std::optional<std::string> college;
  std::optional<std::string> drafted;
  std::optional<std::string> experience;
  std::optional<std::string> heightCentimeters;
  std::optional<std::int64_t> weightKgs;
  std::optional<std::string> nationality;
  std::optional<std::string> preferredFoot;

  static PlayerBio decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct PlayerDetails {
  PlayerBio bio;
  std::vector<TeamItemMarkdown> stats;
  std::vector<TeamItemMarkdown> games;
  std::vector<TeamItemMarkdown> splits;

  static PlayerDetails decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct PlayerVisuals {
  std::vector<std::string> images;  // web addresses
  SportsColors colors;
  PlayerDetails player;

  static PlayerVisuals decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

using SportsPlayerCard = SportsCardRecord<PlayerVisuals>;

}  // namespace zorb::cards
