// The table of card types: for each type string the variant case, the name
// of its payload type and the date rule its payload is decoded with. Kinds
// built outside this library's table are added at start-up with
// registerCardKind (card_kind.h); they are all of the case `registered`.
//
// Type strings are compared exactly (case-sensitive, whole string). Two
// variants are equal when they are of the same case, whatever their
// payloads; a variant hashes as its type string.
//
//   const ZorbCardKindInfo* info = zorbCardKind("places_card");
//   info->kind == ZorbCardKind::placeCard;  // the case is named placeCard
#pragma once

#include <string_view>

#include "platform/foundation/coding_options.h"

namespace zorb::cards {

enum class ZorbCardKind {
  sportsCard,
  weatherCard,
  placeCard,
  financeCard,
  imagesCard,
  imageGenerationCard,
  vanePostsCard,
  vaneUsersCard,
  citationCard,
  // A kind added with registerCardKind; its entry names its type string.
  registered,
};

struct ZorbCardKindInfo {
  ZorbCardKind kind;
  std::string_view typeString;   // "places_card"
  std::string_view caseName;     // "placeCard"
  std::string_view payloadName;  // "PlaceCard"
  // The rule for the payload's point-in-time fields: ISO 8601 without a
  // fraction, or seconds since 2001-01-01 UTC as a number.
  foundation::DateCoding dates;
};

// The entry for a type string (a registered one included), or null for a
// string outside the table. Safe on any thread; the entry lives as long as
// the process.
const ZorbCardKindInfo* zorbCardKind(std::string_view typeString);
// The entry of a built-in case; for `registered`, an entry with no names.
const ZorbCardKindInfo& zorbCardKindInfo(ZorbCardKind kind);
// Adds a type string outside the built-in table, decoded under `dates`. A
// built-in type string, or one added before, keeps its entry. Any thread.
void addRegisteredZorbCardKind(std::string_view typeString, foundation::DateCoding dates);

}  // namespace zorb::cards
