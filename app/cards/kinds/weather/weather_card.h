// WeatherCard: the payload of a weather answer card and the records inside
// it (current conditions, daily and hourly forecasts with their metadata).
//
// The weather keys sit beside the card envelope's keys in one JSON object.
// `WeatherCard` itself uses snake_case keys; every record inside
// "weather_data" uses its field names as keys. Decoding is strict: a missing
// required key, a null, a wrong JSON type, a non-integral Int or a date that
// is not an ISO 8601 date-time without fractional seconds fails the whole
// card with the coding path of the failing value. "date_day" is a calendar
// day ("yyyy-MM-dd") held as 00:00:00 UTC of that day.
//
// Plain values; decode on any thread. Decode with the ISO 8601 date setting:
//
//   JsonDecoder decoder({.dates = DateCoding::kIso8601});
//   Result<WeatherCard> card = decoder.decode<WeatherCard>(text);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/date.h"
#include "platform/foundation/json_fwd.h"

namespace zorb::weather {

using foundation::Date;

struct Metadata {
  std::string attributionURL;
  Date expireTime;
  double latitude = 0;
  double longitude = 0;
  Date readTime;
  Date reportedTime;
  std::string units;
  std::int64_t version = 0;
  std::string sourceType;

  static Metadata decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct CurrentWeather {
  std::string name;
  Metadata metadata;
  Date asOf;
  double cloudCover = 0;
  double cloudCoverLowAltPct = 0;
  double cloudCoverMidAltPct = 0;
  double cloudCoverHighAltPct = 0;
  std::string conditionCode;
  bool daylight = false;
  double humidity = 0;
  double precipitationIntensity = 0;
  double pressure = 0;
  std::string pressureTrend;
  double temperature = 0;
  double temperatureApparent = 0;
  double temperatureDewPoint = 0;
  std::int64_t uvIndex = 0;
  double visibility = 0;
  std::int64_t windDirection = 0;
  double windGust = 0;
  double windSpeed = 0;

  static CurrentWeather decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct DayPartForecast {
  Date forecastStart;
  Date forecastEnd;
  double cloudCover = 0;
  std::string conditionCode;
  double humidity = 0;
  double precipitationAmount = 0;
  double precipitationChance = 0;
  std::string precipitationType;
  double snowfallAmount = 0;
  double temperatureMax = 0;
  double temperatureMin = 0;
  std::int64_t windDirection = 0;
  double windGustSpeedMax = 0;
  double windSpeed = 0;
  double windSpeedMax = 0;

  static DayPartForecast decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct Day {
  Date forecastStart;
  Date forecastEnd;
  std::string conditionCode;
  std::int64_t maxUvIndex = 0;
  std::string moonPhase;
  std::optional<Date> moonrise;
  std::optional<Date> moonset;
  double precipitationAmount = 0;
  double precipitationChance = 0;
  std::string precipitationType;
  double snowfallAmount = 0;
  std::optional<Date> solarMidnight;
  std::optional<Date> solarNoon;
  Date sunrise;
  Date sunriseCivil;
  Date sunriseNautical;
  Date sunriseAstronomical;
  Date sunset;
  Date sunsetCivil;
  Date sunsetNautical;
  Date sunsetAstronomical;
  double temperatureMax = 0;
  double temperatureMin = 0;
  double windGustSpeedMax = 0;
  double windSpeedAvg = 0;
  double windSpeedMax = 0;
  DayPartForecast daytimeForecast;
  DayPartForecast overnightForecast;
  std::optional<DayPartForecast> restOfDayForecast;

  static Day decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct Hour {
  Date forecastStart;
  double cloudCover = 0;
  std::string conditionCode;
  bool daylight = false;
  double humidity = 0;
  double precipitationAmount = 0;
  double precipitationIntensity = 0;
  double precipitationChance = 0;
  std::string precipitationType;
  double pressure = 0;
  std::string pressureTrend;
  double snowfallIntensity = 0;
  double snowfallAmount = 0;
  double temperature = 0;
  double temperatureApparent = 0;
  double temperatureDewPoint = 0;
  std::int64_t uvIndex = 0;
  double visibility = 0;
  std::int64_t windDirection = 0;
  double windGust = 0;
  double windSpeed = 0;

  static Hour decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct ForecastDaily {
  std::string name;
  Metadata metadata;
  std::vector<Day> days;

  static ForecastDaily decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct ForecastHourly {
  std::string name;
  Metadata metadata;
  std::vector<Hour> hours;

  static ForecastHourly decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct WeatherData {
  CurrentWeather currentWeather;
  ForecastDaily forecastDaily;
  ForecastHourly forecastHourly;

  static WeatherData decode(const foundation::Decoder& decoder);
  void encode(foundation::Encoder& encoder) const;
};

struct WeatherCard {
  std::string locationOriginal;
  std::string cityOrCountry;
  double latitude = 0;
  double longitude = 0;
  std::string timezone;
  std::optional<std::string> focus;
  std::optional<Date> dateDay;
  WeatherData weatherData;

  // Reads the weather keys of the card's JSON object (see the file comment).
  static WeatherCard decode(const foundation::Decoder& decoder);
  // Writes the weather keys into the object at `encoder`; absent optional
  // fields are left out, "date_day" is written as "yyyy-MM-dd".
  void encode(foundation::Encoder& encoder) const;
  // Writes into an object the envelope is building.
  void encodeInto(foundation::KeyedEncoder& out) const;
};

// "yyyy-MM-dd" in the ISO 8601 calendar at GMT, read strictly (whole text);
// no value when the text is not such a day.
std::optional<Date> parseCalendarDay(const std::string& text);
std::string formatCalendarDay(Date day);

}  // namespace zorb::weather
