/*
 * Maps the player card's JSON to its records with one field table each, used for reading and
 * writing alike. Decoding descends from the visuals to the details, then to the biography and its
 * picture. Every record here has its own decode and encode members, which only pass the matching
 * table to the shared field functions.
 */
#include "app/cards/kinds/sports/data/player_card.h"

namespace zorb::cards {

namespace {

using foundation::codedField;
using foundation::field;

// The picture as a whole is optional in the biography, but once it is given its address is
// required: an image object without a usable url fails the card instead of counting as no image.
constexpr auto kPlayerImageFields = foundation::jsonFields(
    codedField<URLCoding>("url", &PlayerImage::url),
    field("alt", &PlayerImage::alt));

// The JSON kinds differ between similar facts and must match the member types: heightCentimeters
// is text such as "206 cm", while weightKgs is a whole number such as 113. The jersey number is
// text as well.
constexpr auto kPlayerBioFields = foundation::jsonFields(
    field("active", &PlayerBio::active),
    field("image", &PlayerBio::image),
    field("usedName", &PlayerBio::usedName),
    field("position", &PlayerBio::position),
    field("jerseyNumber", &PlayerBio::jerseyNumber),
    field("heightFeetInches", &PlayerBio::heightFeetInches),
    field("weightLbs", &PlayerBio::weightLbs),
    field("birthdate", &PlayerBio::birthdate),
    field("birthplace", &PlayerBio::birthplace),
    field("age", &PlayerBio::age),
    field("college", &PlayerBio::college),
    field("drafted", &PlayerBio::drafted),
    field("experience", &PlayerBio::experience),
    field("heightCentimeters", &PlayerBio::heightCentimeters),
    field("weightKgs", &PlayerBio::weightKgs),
    field("nationality", &PlayerBio::nationality),
    field("preferredFoot", &PlayerBio::preferredFoot));

// None of these members is optional. A player without known facts still needs a bio object, which
// may be empty, and a player without tables still needs the lists.
constexpr auto kPlayerDetailsFields = foundation::jsonFields(
    field("bio", &PlayerDetails::bio),
    field("stats", &PlayerDetails::stats),
    field("games", &PlayerDetails::games),
    field("splits", &PlayerDetails::splits));

constexpr auto kPlayerVisualsFields = sportsVisualsFields("player", &PlayerVisuals::player);

}  // namespace

PlayerImage PlayerImage::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<PlayerImage>(decoder, kPlayerImageFields);
}

void PlayerImage::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kPlayerImageFields);
}

PlayerBio PlayerBio::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<PlayerBio>(decoder, kPlayerBioFields);
}

void PlayerBio::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kPlayerBioFields);
}

PlayerDetails PlayerDetails::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<PlayerDetails>(decoder, kPlayerDetailsFields);
}

void PlayerDetails::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kPlayerDetailsFields);
}

PlayerVisuals PlayerVisuals::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<PlayerVisuals>(decoder, kPlayerVisualsFields);
}

void PlayerVisuals::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kPlayerVisualsFields);
}

}  // namespace zorb::cards
