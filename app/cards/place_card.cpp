/*
 * Reads and writes the place card's JSON and derives what the card shows from it: feature rows,
 * map pins, a map region and hour texts. Decoding starts at the card's list and descends through
 * each place into its name, hours, coordinates and photos; encoding follows the same tree with the
 * same keys. The derived values are computed afresh on each call and not stored in the place. Most
 * fields of a place are optional, so the helpers leave out what is absent.
 */
#include "app/cards/place_card.h"

#include <algorithm>

#include "platform/foundation/json_coding.h"
#include "platform/foundation/unicode_text.h"
#include "platform/foundation/uuid.h"

namespace zorb::cards {

PlaceDisplayName PlaceDisplayName::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  // The braces fill the members in declaration order, so reordering the struct's fields would
  // change what each key lands in.
  return {d.require<std::string>("text"), d.optional<std::string>("language_code")};
}

void PlaceDisplayName::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("text", text);
  e.setIfPresent("language_code", languageCode);
}

PlaceOpeningHours PlaceOpeningHours::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  PlaceOpeningHours h;
  // Every field here is optional, so an hours object without any known key still decodes, with
  // nothing set.
  h.openNow = d.optional<bool>("open_now");
  h.weekdayDescriptions = d.optional<std::vector<std::string>>("weekday_descriptions");
  h.nextCloseTime = d.optional<models::Date>("next_close_time");
  h.nextOpenTime = d.optional<models::Date>("next_open_time");
  return h;
}

void PlaceOpeningHours::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("open_now", openNow);
  e.setIfPresent("weekday_descriptions", weekdayDescriptions);
  e.setIfPresent("next_close_time", nextCloseTime);
  e.setIfPresent("next_open_time", nextOpenTime);
}

PlaceCoordinates PlaceCoordinates::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  // Both numbers are required, so a place has either a full position or none, and the map helpers
  // need to test only the optional as a whole.
  return {d.require<double>("latitude"), d.require<double>("longitude")};
}

void PlaceCoordinates::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("latitude", latitude);
  e.set("longitude", longitude);
}

Photo Photo::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  Photo p;
  p.name = d.optional<std::string>("name");
  p.widthPx = d.optional<std::int64_t>("width_px");
  p.heightPx = d.optional<std::int64_t>("height_px");
  p.photoUri = d.optional<std::string>("photo_uri");
  return p;
}

void Photo::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("name", name);
  e.setIfPresent("width_px", widthPx);
  e.setIfPresent("height_px", heightPx);
  e.setIfPresent("photo_uri", photoUri);
}

Place Place::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  Place p;
  p.id = d.optional<std::string>("id");
  p.formattedAddress = d.optional<std::string>("formatted_address");
  p.formattedPhoneNumber = d.optional<std::string>("formatted_phone_number");
  // The name is the one field a place cannot do without; the others stay unset when missing.
  p.displayName = d.require<PlaceDisplayName>("display_name");
  p.openingHours = d.optional<PlaceOpeningHours>("opening_hours");
  p.priceLevel = d.optional<std::string>("price_level");
  p.rating = d.optional<double>("rating");
  p.userRatingsTotal = d.optional<std::int64_t>("user_ratings_total");
  p.googleMapsUri = d.optional<std::string>("google_maps_uri");
  p.coordinates = d.optional<PlaceCoordinates>("coordinates");
  p.cityOrCountry = d.optional<std::string>("city_or_country");
  p.photos = d.optional<std::vector<Photo>>("photos");
  p.utcOffsetMinutes = d.optional<std::int64_t>("utc_offset_minutes");
  p.timezone = d.optional<std::string>("timezone");
  return p;
}

void Place::encode(foundation::Encoder& encoder) const {
  // The keys must stay equal to those in decode, or a place written here would lose fields when
  // read back.
  foundation::KeyedEncoder e(encoder);
  e.setIfPresent("id", id);
  e.setIfPresent("formatted_address", formattedAddress);
  e.setIfPresent("formatted_phone_number", formattedPhoneNumber);
  e.set("display_name", displayName);
  e.setIfPresent("opening_hours", openingHours);
  e.setIfPresent("price_level", priceLevel);
  e.setIfPresent("rating", rating);
  e.setIfPresent("user_ratings_total", userRatingsTotal);
  e.setIfPresent("google_maps_uri", googleMapsUri);
  e.setIfPresent("coordinates", coordinates);
  e.setIfPresent("city_or_country", cityOrCountry);
  e.setIfPresent("photos", photos);
  e.setIfPresent("utc_offset_minutes", utcOffsetMinutes);
  e.setIfPresent("timezone", timezone);
}

// Maps four known strings to 1 through 4. A missing or other string gives none rather than 0, and
// features then adds no price row.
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
  // Each row gets a new random id on every call, so two calls for the same place give rows that do
  // not match by id. Keep the result where stable identity matters.
  auto fresh = [] { return foundation::Uuid::random().uuidString(); };
  // The order of these tests is the order of the rows: hours, rating, price.
  if (openingHours) rows.push_back({fresh(), *openingHours});
  if (rating) rows.push_back({fresh(), PlaceFeature::Rating{*rating}});
  if (std::optional<int> level = priceLevelInt()) rows.push_back({fresh(), PlaceFeature::PriceLevel{*level}});
  return rows;
}

PlaceCard PlaceCard::decode(const foundation::Decoder& decoder) {
  foundation::KeyedDecoder d(decoder);
  // The list must be present under "locs"; the key differs from the member's name.
  return {d.require<std::vector<Place>>("locs")};
}

void PlaceCard::encode(foundation::Encoder& encoder) const {
  foundation::KeyedEncoder e(encoder);
  e.set("locs", places);
}

std::vector<PlaceAnnotation> placeAnnotations(const std::vector<Place>& places) {
  std::vector<PlaceAnnotation> pins;
  for (const Place& place : places) {
    // Places without coordinates get no pin, so pin positions need not match positions in the
    // input list. The ids are new on each call here too.
    if (place.coordinates) pins.push_back({foundation::Uuid::random().uuidString(), place});
  }
  return pins;
}

PlacesRegion placesRegion(const std::vector<Place>& places, double margin) {
  bool any = false;
  double minLat = 0, maxLat = 0, minLon = 0, maxLon = 0;
  for (const Place& place : places) {
    if (!place.coordinates) continue;
    const double lat = place.coordinates->latitude, lon = place.coordinates->longitude;
    // The first position found sets all four bounds. Starting from the zeros instead would stretch
    // every region to include latitude 0 and longitude 0.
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
  // The margin is added on each side, so a span grows by twice its value. Latitudes 10 and 12 with
  // margin 0.5 give 9.5 to 12.5: centre 11, span 3. Without any coordinates the region is centred
  // on 0, 0 and spans just the two margins.
  const double south = minLat - margin, north = maxLat + margin, west = minLon - margin, east = maxLon + margin;
  return {(south + north) * 0.5, (west + east) * 0.5, north - south, east - west};
}

std::string formatPlaceHour(models::Date instant, models::Date now, const foundation::FormatLocale& locale) {
  const models::Date start = foundation::startOfDay(now, locale);
  // The limit is 27 hours after the start of today, which is 3 am tomorrow on a day of 24 hours,
  // so a closing time shortly after midnight still reads as part of today.
  const models::Date limit = start.addingTimeInterval(27 * 3600.0);
  // Both ends count as nearby. Seen on Monday, Tuesday 2 am reads "2am", while Tuesday 11 am lies
  // past the limit and reads "tuesday 11am". An instant before today began also gets its weekday.
  const bool nearby = !(instant < start) && !(limit < instant);
  const std::optional<std::string> text =
      foundation::formatDatePattern(instant, nearby ? "ha" : "EEEE ha", locale, std::pair<std::string, std::string>{"am", "pm"});
  // If the pattern cannot be formatted, the result is an empty string.
  return foundation::lowercased(text.value_or(""), locale.localeId.c_str());
}

}  // namespace zorb::cards
