/*
 * Ties the places payload to its JSON form and computes what the map and the rows show from it.
 * Each payload type has one constexpr field table that both its decode and its encode pass on, so
 * reading and writing cannot drift apart in their keys. The other functions work on already
 * decoded values and keep no state: features and placeAnnotations wrap parts of a place under
 * random ids, placesRegion folds coordinates into a box, and formatPlaceHour turns an instant into
 * a short label.
 */
#include "app/cards/kinds/places/place_card.h"

#include <algorithm>

#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_fields.h"
#include "platform/foundation/unicode_text.h"
#include "platform/foundation/uuid.h"

namespace zorb::cards {

namespace {

using foundation::field;

constexpr auto kPlaceDisplayNameFields = foundation::jsonFields(
    field("text", &PlaceDisplayName::text),
    field("language_code", &PlaceDisplayName::languageCode));

constexpr auto kPlaceCoordinatesFields = foundation::jsonFields(
    field("latitude", &PlaceCoordinates::latitude),
    field("longitude", &PlaceCoordinates::longitude));

constexpr auto kPlaceOpeningHoursFields = foundation::jsonFields(
    field("open_now", &PlaceOpeningHours::openNow),
    field("weekday_descriptions", &PlaceOpeningHours::weekdayDescriptions),
    field("next_close_time", &PlaceOpeningHours::nextCloseTime),
    field("next_open_time", &PlaceOpeningHours::nextOpenTime));

constexpr auto kPhotoFields = foundation::jsonFields(
    field("name", &Photo::name),
    field("width_px", &Photo::widthPx),
    field("height_px", &Photo::heightPx),
    field("photo_uri", &Photo::photoUri));

// display_name is the one member here that is not optional in the struct, so code that shows a
// place reads its text without a check, while each of the others has to be tested first.
constexpr auto kPlaceFields = foundation::jsonFields(
    field("id", &Place::id),
    field("formatted_address", &Place::formattedAddress),
    field("formatted_phone_number", &Place::formattedPhoneNumber),
    field("display_name", &Place::displayName),
    field("opening_hours", &Place::openingHours),
    field("price_level", &Place::priceLevel),
    field("rating", &Place::rating),
    field("user_ratings_total", &Place::userRatingsTotal),
    field("google_maps_uri", &Place::googleMapsUri),
    field("coordinates", &Place::coordinates),
    field("city_or_country", &Place::cityOrCountry),
    field("photos", &Place::photos),
    field("utc_offset_minutes", &Place::utcOffsetMinutes),
    field("timezone", &Place::timezone));

// The key is "locs" although the member is called places. The member can be renamed freely;
// changing the key changes the card format in both directions.
constexpr auto kPlaceCardFields = foundation::jsonFields(field("locs", &PlaceCard::places));

}  // namespace

PlaceDisplayName PlaceDisplayName::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<PlaceDisplayName>(decoder, kPlaceDisplayNameFields);
}

void PlaceDisplayName::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kPlaceDisplayNameFields);
}

PlaceOpeningHours PlaceOpeningHours::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<PlaceOpeningHours>(decoder, kPlaceOpeningHoursFields);
}

void PlaceOpeningHours::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kPlaceOpeningHoursFields);
}

PlaceCoordinates PlaceCoordinates::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<PlaceCoordinates>(decoder, kPlaceCoordinatesFields);
}

void PlaceCoordinates::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kPlaceCoordinatesFields);
}

Photo Photo::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<Photo>(decoder, kPhotoFields);
}

void Photo::encode(foundation::Encoder& encoder) const { foundation::encodeFields(encoder, *this, kPhotoFields); }

Place Place::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<Place>(decoder, kPlaceFields);
}

void Place::encode(foundation::Encoder& encoder) const { foundation::encodeFields(encoder, *this, kPlaceFields); }

// An unknown text and an absent one give the same empty result, so features() leaves the price row
// out in both cases.
std::optional<int> Place::priceLevelInt() const {
  if (!priceLevel) return std::nullopt;
  if (*priceLevel == "PRICE_LEVEL_INEXPENSIVE") return 1;
  if (*priceLevel == "PRICE_LEVEL_MODERATE") return 2;
  if (*priceLevel == "PRICE_LEVEL_EXPENSIVE") return 3;
  if (*priceLevel == "PRICE_LEVEL_VERY_EXPENSIVE") return 4;
  return std::nullopt;
}

std::vector<PlaceFeature> Place::features() const {
  std::vector<PlaceFeature> rows;
  // A new id is drawn at each use, so two calls on the same place return equal contents under
  // different ids; rows from separate calls cannot be matched by id.
  auto fresh = [] { return foundation::Uuid::random().uuidString(); };
  // The order of these three checks is the order in which the items appear in the row.
  if (openingHours) rows.push_back({fresh(), *openingHours});
  if (rating) rows.push_back({fresh(), PlaceFeature::Rating{*rating}});
  if (std::optional<int> level = priceLevelInt()) rows.push_back({fresh(), PlaceFeature::PriceLevel{*level}});
  return rows;
}

PlaceCard PlaceCard::decode(const foundation::Decoder& decoder) {
  return foundation::decodeFields<PlaceCard>(decoder, kPlaceCardFields);
}

void PlaceCard::encode(foundation::Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kPlaceCardFields);
}

std::vector<PlaceAnnotation> placeAnnotations(const std::vector<Place>& places) {
  std::vector<PlaceAnnotation> pins;
  for (const Place& place : places) {
    // Skipped places shift the indexes: for A, B without coordinates and C, the pins are A and C,
    // with C at 1 instead of 2. Match pins to places by equality, not by position.
    if (place.coordinates) pins.push_back({foundation::Uuid::random().uuidString(), place});
  }
  return pins;
}

PlacesRegion placesRegion(const std::vector<Place>& places, double margin) {
  // Tells "nothing seen yet" from a real 0. The first coordinates replace the zeros outright; if
  // they were merely compared with them, a single place at 48, 11 would get a box reaching back to
  // 0, 0.
  bool any = false;
  double minLat = 0, maxLat = 0, minLon = 0, maxLon = 0;
  for (const Place& place : places) {
    if (!place.coordinates) continue;
    const double lat = place.coordinates->latitude, lon = place.coordinates->longitude;
    if (!any) {
      minLat = maxLat = lat;
      minLon = maxLon = lon;
      any = true;
      continue;
    }
    minLat = std::min(minLat, lat);
    maxLat = std::max(maxLat, lat);
    minLon = std::min(minLon, lon);
    maxLon = std::max(maxLon, lon);
  }
  // Latitudes 48.10 and 48.20 with margin 0.01 give south 48.09 and north 48.21, so centre 48.15
  // and span 0.12. A single place gets a span of twice the margin, which is all that keeps it from
  // being zero.
  const double south = minLat - margin, north = maxLat + margin, west = minLon - margin, east = maxLon + margin;
  return {(south + north) * 0.5, (west + east) * 0.5, north - south, east - west};
}

std::string formatPlaceHour(models::Date instant, models::Date now, const foundation::FormatLocale& locale) {
  const models::Date start = foundation::startOfDay(now, locale);
  const models::Date limit = start.addingTimeInterval(27 * 3600.0);
  // Both ends count as nearby. With now at Monday 20:00, Tuesday 02:00 lies 26 hours after the
  // start of Monday and reads "2am"; Tuesday 09:00 lies 33 hours after it and reads "tuesday 9am".
  // An instant before today's start also gets its weekday.
  const bool nearby = !(instant < start) && !(limit < instant);
  const std::optional<std::string> text =
      foundation::formatDatePattern(instant, nearby ? "ha" : "EEEE ha", locale, std::pair<std::string, std::string>{"am", "pm"});
  // The patterns hold no minutes, so 21:30 reads "9pm". Lowercasing is for the weekday name, as
  // the am and pm texts are given in lower case already; a failed format becomes an empty label.
  return foundation::lowercased(text.value_or(""), locale.localeId.c_str());
}

}  // namespace zorb::cards
