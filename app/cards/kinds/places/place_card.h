// PlaceCard: the places answer card, the places found for the user, read
// from the card object's "locs" list; and what the places views derive from
// a place: its price level as a count of currency symbols, its feature rows,
// the map pins and the map region that fits them.
//
// A Place is identified by its `id` alone (equality and hash), so two places
// without an id are equal. Times of the opening hours follow the decoder's
// date rule (ISO 8601 for places cards). Plain values; any thread.
//
//   std::vector<PlaceAnnotation> pins = placeAnnotations(card.places);
//   PlacesRegion region = placesRegion(card.places, 0.01);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/models/date.h"
#include "app/models/hasher.h"
#include "platform/foundation/json_fwd.h"
#include "platform/foundation/locale_formatting.h"

namespace zorb::cards {

struct PlaceDisplayName {
  std::string text;
  std::optional<std::string> languageCode;
  static PlaceDisplayName decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct PlaceOpeningHours {
  std::optional<bool> openNow;
  std::optional<std::vector<std::string>> weekdayDescriptions;
  std::optional<models::Date> nextCloseTime;
  std::optional<models::Date> nextOpenTime;
  static PlaceOpeningHours decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct PlaceCoordinates {
  double latitude = 0;
  double longitude = 0;
  static PlaceCoordinates decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct Photo {
  std::optional<std::string> name;
  std::optional<std::int64_t> widthPx;
  std::optional<std::int64_t> heightPx;
  std::optional<std::string> photoUri;
  static Photo decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct PlaceFeature;

struct Place {
  std::optional<std::string> id;
  std::optional<std::string> formattedAddress;
  std::optional<std::string> formattedPhoneNumber;
  PlaceDisplayName displayName;
  std::optional<PlaceOpeningHours> openingHours;
  std::optional<std::string> priceLevel;
  std::optional<double> rating;
  std::optional<std::int64_t> userRatingsTotal;
  std::optional<std::string> googleMapsUri;
  std::optional<PlaceCoordinates> coordinates;
  std::optional<std::string> cityOrCountry;
  std::optional<std::vector<Photo>> photos;
  std::optional<std::int64_t> utcOffsetMinutes;
  std::optional<std::string> timezone;

  // 1 to 4 for the four "PRICE_LEVEL_..." texts (exact case); none otherwise.
  std::optional<int> priceLevelInt() const;
  // Opening hours, rating, price level: a row for each that is present,
  // each with a fresh identifier.
  std::vector<PlaceFeature> features() const;

  static Place decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
  friend bool operator==(const Place& a, const Place& b) { return a.id == b.id; }
  void hashInto(models::Hasher& h) const { h.combine(id); }
};

struct PlaceFeature {
  struct Rating {
    double value = 0;
  };
  struct PriceLevel {
    int symbols = 0;
  };
  using Content = std::variant<PlaceOpeningHours, Rating, PriceLevel>;
  // Upper-case 8-4-4-4-12 hexadecimal, fresh for every row.
  std::string id;
  Content content;
};

struct PlaceCard {
  std::vector<Place> places;
  static PlaceCard decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct PlaceAnnotation {
  std::string id;  // fresh for every pin
  Place place;
};

// One pin for each place with coordinates, in order.
std::vector<PlaceAnnotation> placeAnnotations(const std::vector<Place>& places);

struct PlacesRegion {
  double centerLatitude = 0;
  double centerLongitude = 0;
  double latitudeSpan = 0;
  double longitudeSpan = 0;
};

// The box around the places with coordinates, widened by `margin` degrees on
// every side (around 0, 0 when none has coordinates). No wrap-around at 180.
PlacesRegion placesRegion(const std::vector<Place>& places, double margin);

}  // namespace zorb::cards

namespace zorb::cards {

// The hour label of an opening or closing time, in lower case: the hour
// alone ("9pm") from the start of `now`'s day to 27 hours after it (so a
// closing time at 2am after midnight still reads as an hour), else the
// weekday and the hour ("monday 9am").
std::string formatPlaceHour(models::Date instant, models::Date now,
                            const foundation::FormatLocale& locale = foundation::FormatLocale::current());

}  // namespace zorb::cards
