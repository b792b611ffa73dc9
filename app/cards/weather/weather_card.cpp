/*
 * Converts a weather card, with its current conditions and its daily and hourly forecasts, between
 * JSON and plain structs. Decoding runs from the card inward, each type reading its own keys, and
 * encoding mirrors it. Reads carry on after a failure, which stays on the decoder, so a returned
 * struct is only meaningful once the decoder has been found free of failures. The forecast types
 * use their field names as keys through macros, while the card itself spells out its snake_case
 * keys. The card's calendar day travels as text and passes through a pair of ICU helpers fixed to
 * GMT.
 */
#include "app/cards/weather/weather_card.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

#include "platform/foundation/json_coding.h"

namespace zorb::weather {

using foundation::Decoder;
using foundation::Encoder;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

// Each field is read (and written) under its own name, in declaration order.
#define ZW_READ(field) r.field = d.require<decltype(r.field)>(#field)
// `value_type` takes the type inside the `std::optional` field. Like the other read macro it
// expects locals named `r` and `d` in the calling function.
#define ZW_READ_OPT(field) r.field = d.optional<decltype(r.field)::value_type>(#field)
// The key is the member's own name turned into text, so renaming a member changes the JSON. The
// write macros expect a local `e`, and run inside a member function, as they use the field
// directly.
#define ZW_WRITE(field) e.set(#field, field)
#define ZW_WRITE_OPT(field) e.setIfPresent(#field, field)

// Every key here is required, so a single missing one fails the metadata and with it the object
// that contains it.
Metadata Metadata::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  Metadata r;
  ZW_READ(attributionURL);
  ZW_READ(expireTime);
  ZW_READ(latitude);
  ZW_READ(longitude);
  ZW_READ(readTime);
  ZW_READ(reportedTime);
  ZW_READ(units);
  ZW_READ(version);
  ZW_READ(sourceType);
  return r;
}

// Writes the same keys that `decode` requires, so the output can be read back. A field added to
// one of the two has to be added to the other, here and in the types below.
void Metadata::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  ZW_WRITE(attributionURL);
  ZW_WRITE(expireTime);
  ZW_WRITE(latitude);
  ZW_WRITE(longitude);
  ZW_WRITE(readTime);
  ZW_WRITE(reportedTime);
  ZW_WRITE(units);
  ZW_WRITE(version);
  ZW_WRITE(sourceType);
}

// No reading is optional: a report without, say, `windGust` is a failure and not a zero.
// `metadata` is a nested object with its own required keys.
CurrentWeather CurrentWeather::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  CurrentWeather r;
  ZW_READ(name);
  ZW_READ(metadata);
  ZW_READ(asOf);
  ZW_READ(cloudCover);
  ZW_READ(cloudCoverLowAltPct);
  ZW_READ(cloudCoverMidAltPct);
  ZW_READ(cloudCoverHighAltPct);
  ZW_READ(conditionCode);
  ZW_READ(daylight);
  ZW_READ(humidity);
  ZW_READ(precipitationIntensity);
  ZW_READ(pressure);
  ZW_READ(pressureTrend);
  ZW_READ(temperature);
  ZW_READ(temperatureApparent);
  ZW_READ(temperatureDewPoint);
  ZW_READ(uvIndex);
  ZW_READ(visibility);
  ZW_READ(windDirection);
  ZW_READ(windGust);
  ZW_READ(windSpeed);
  return r;
}

void CurrentWeather::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  ZW_WRITE(name);
  ZW_WRITE(metadata);
  ZW_WRITE(asOf);
  ZW_WRITE(cloudCover);
  ZW_WRITE(cloudCoverLowAltPct);
  ZW_WRITE(cloudCoverMidAltPct);
  ZW_WRITE(cloudCoverHighAltPct);
  ZW_WRITE(conditionCode);
  ZW_WRITE(daylight);
  ZW_WRITE(humidity);
  ZW_WRITE(precipitationIntensity);
  ZW_WRITE(pressure);
  ZW_WRITE(pressureTrend);
  ZW_WRITE(temperature);
  ZW_WRITE(temperatureApparent);
  ZW_WRITE(temperatureDewPoint);
  ZW_WRITE(uvIndex);
  ZW_WRITE(visibility);
  ZW_WRITE(windDirection);
  ZW_WRITE(windGust);
  ZW_WRITE(windSpeed);
}

// Covers a stretch of time with both a start and an end, and has a temperature range instead of
// one temperature. All its keys are required.
DayPartForecast DayPartForecast::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  DayPartForecast r;
  ZW_READ(forecastStart);
  ZW_READ(forecastEnd);
  ZW_READ(cloudCover);
  ZW_READ(conditionCode);
  ZW_READ(humidity);
  ZW_READ(precipitationAmount);
  ZW_READ(precipitationChance);
  ZW_READ(precipitationType);
  ZW_READ(snowfallAmount);
  ZW_READ(temperatureMax);
  ZW_READ(temperatureMin);
  ZW_READ(windDirection);
  ZW_READ(windGustSpeedMax);
  ZW_READ(windSpeed);
  ZW_READ(windSpeedMax);
  return r;
}

void DayPartForecast::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  ZW_WRITE(forecastStart);
  ZW_WRITE(forecastEnd);
  ZW_WRITE(cloudCover);
  ZW_WRITE(conditionCode);
  ZW_WRITE(humidity);
  ZW_WRITE(precipitationAmount);
  ZW_WRITE(precipitationChance);
  ZW_WRITE(precipitationType);
  ZW_WRITE(snowfallAmount);
  ZW_WRITE(temperatureMax);
  ZW_WRITE(temperatureMin);
  ZW_WRITE(windDirection);
  ZW_WRITE(windGustSpeedMax);
  ZW_WRITE(windSpeed);
  ZW_WRITE(windSpeedMax);
}

// The moon need not rise or set on a given calendar day, and those two times are among the
// optional keys. The sunrise and sunset times, including the twilight ones, are required, so a day
// that lacks one of them fails to decode. Of the three part-of-day forecasts only
// `restOfDayForecast` may be missing.
Day Day::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  Day r;
  ZW_READ(forecastStart);
  ZW_READ(forecastEnd);
  ZW_READ(conditionCode);
  ZW_READ(maxUvIndex);
  ZW_READ(moonPhase);
  ZW_READ_OPT(moonrise);
  ZW_READ_OPT(moonset);
  ZW_READ(precipitationAmount);
  ZW_READ(precipitationChance);
  ZW_READ(precipitationType);
  ZW_READ(snowfallAmount);
  ZW_READ_OPT(solarMidnight);
  ZW_READ_OPT(solarNoon);
  ZW_READ(sunrise);
  ZW_READ(sunriseCivil);
  ZW_READ(sunriseNautical);
  ZW_READ(sunriseAstronomical);
  ZW_READ(sunset);
  ZW_READ(sunsetCivil);
  ZW_READ(sunsetNautical);
  ZW_READ(sunsetAstronomical);
  ZW_READ(temperatureMax);
  ZW_READ(temperatureMin);
  ZW_READ(windGustSpeedMax);
  ZW_READ(windSpeedAvg);
  ZW_READ(windSpeedMax);
  ZW_READ(daytimeForecast);
  ZW_READ(overnightForecast);
  ZW_READ_OPT(restOfDayForecast);
  return r;
}

// The fields written with the optional macro are exactly those `decode` reads as optional. Moving
// a field from one kind to the other has to be done in both methods, or a day written without it
// could not be read again.
void Day::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  ZW_WRITE(forecastStart);
  ZW_WRITE(forecastEnd);
  ZW_WRITE(conditionCode);
  ZW_WRITE(maxUvIndex);
  ZW_WRITE(moonPhase);
  ZW_WRITE_OPT(moonrise);
  ZW_WRITE_OPT(moonset);
  ZW_WRITE(precipitationAmount);
  ZW_WRITE(precipitationChance);
  ZW_WRITE(precipitationType);
  ZW_WRITE(snowfallAmount);
  ZW_WRITE_OPT(solarMidnight);
  ZW_WRITE_OPT(solarNoon);
  ZW_WRITE(sunrise);
  ZW_WRITE(sunriseCivil);
  ZW_WRITE(sunriseNautical);
  ZW_WRITE(sunriseAstronomical);
  ZW_WRITE(sunset);
  ZW_WRITE(sunsetCivil);
  ZW_WRITE(sunsetNautical);
  ZW_WRITE(sunsetAstronomical);
  ZW_WRITE(temperatureMax);
  ZW_WRITE(temperatureMin);
  ZW_WRITE(windGustSpeedMax);
  ZW_WRITE(windSpeedAvg);
  ZW_WRITE(windSpeedMax);
  ZW_WRITE(daytimeForecast);
  ZW_WRITE(overnightForecast);
  ZW_WRITE_OPT(restOfDayForecast);
}

// Unlike a day, an hour has only a start time. It has single values where the day has maxima and
// minima, and every key is required.
Hour Hour::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  Hour r;
  ZW_READ(forecastStart);
  ZW_READ(cloudCover);
  ZW_READ(conditionCode);
  ZW_READ(daylight);
  ZW_READ(humidity);
  ZW_READ(precipitationAmount);
  ZW_READ(precipitationIntensity);
  ZW_READ(precipitationChance);
  ZW_READ(precipitationType);
  ZW_READ(pressure);
  ZW_READ(pressureTrend);
  ZW_READ(snowfallIntensity);
  ZW_READ(snowfallAmount);
  ZW_READ(temperature);
  ZW_READ(temperatureApparent);
  ZW_READ(temperatureDewPoint);
  ZW_READ(uvIndex);
  ZW_READ(visibility);
  ZW_READ(windDirection);
  ZW_READ(windGust);
  ZW_READ(windSpeed);
  return r;
}

void Hour::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  ZW_WRITE(forecastStart);
  ZW_WRITE(cloudCover);
  ZW_WRITE(conditionCode);
  ZW_WRITE(daylight);
  ZW_WRITE(humidity);
  ZW_WRITE(precipitationAmount);
  ZW_WRITE(precipitationIntensity);
  ZW_WRITE(precipitationChance);
  ZW_WRITE(precipitationType);
  ZW_WRITE(pressure);
  ZW_WRITE(pressureTrend);
  ZW_WRITE(snowfallIntensity);
  ZW_WRITE(snowfallAmount);
  ZW_WRITE(temperature);
  ZW_WRITE(temperatureApparent);
  ZW_WRITE(temperatureDewPoint);
  ZW_WRITE(uvIndex);
  ZW_WRITE(visibility);
  ZW_WRITE(windDirection);
  ZW_WRITE(windGust);
  ZW_WRITE(windSpeed);
}

// `days` must be present: a missing list is a failure, not an empty forecast.
ForecastDaily ForecastDaily::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  ForecastDaily r;
  ZW_READ(name);
  ZW_READ(metadata);
  ZW_READ(days);
  return r;
}

void ForecastDaily::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  ZW_WRITE(name);
  ZW_WRITE(metadata);
  ZW_WRITE(days);
}

// Same shape as the daily forecast, with `hours` as the required list.
ForecastHourly ForecastHourly::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  ForecastHourly r;
  ZW_READ(name);
  ZW_READ(metadata);
  ZW_READ(hours);
  return r;
}

void ForecastHourly::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  ZW_WRITE(name);
  ZW_WRITE(metadata);
  ZW_WRITE(hours);
}

// All three parts are required together, so a response with only the current weather does not
// decode.
WeatherData WeatherData::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  WeatherData r;
  ZW_READ(currentWeather);
  ZW_READ(forecastDaily);
  ZW_READ(forecastHourly);
  return r;
}

void WeatherData::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  ZW_WRITE(currentWeather);
  ZW_WRITE(forecastDaily);
  ZW_WRITE(forecastHourly);
}

#undef ZW_READ
#undef ZW_READ_OPT
#undef ZW_WRITE
#undef ZW_WRITE_OPT

// The macros do not fit here because the keys differ from the member names, as in
// `location_original` for `locationOriginal`. Only `focus` and `date_day` may be absent.
WeatherCard WeatherCard::decode(const Decoder& decoder) {
  KeyedDecoder d(decoder);
  WeatherCard r;
  // The order of these reads decides which missing key an error names.
  r.locationOriginal = d.require<std::string>("location_original");
  r.cityOrCountry = d.require<std::string>("city_or_country");
  r.latitude = d.require<double>("latitude");
  r.longitude = d.require<double>("longitude");
  r.timezone = d.require<std::string>("timezone");
  r.focus = d.optional<std::string>("focus");
  r.weatherData = d.require<WeatherData>("weather_data");
  std::optional<std::string> day = d.optional<std::string>("date_day");
  // The day is parsed only while nothing has failed, so a date error is not added on top of an
  // earlier one.
  if (day && !d.failed()) {
    r.dateDay = parseCalendarDay(*day);
    // A day that is present but unreadable fails the card; it is not treated as absent.
    if (!r.dateDay) {
      d.fail("date_day", foundation::CodingErrorKind::kDataCorrupted,
             "Date string does not match format yyyy-MM-dd");
    }
  }
  return r;
}

// Writes into an object the caller has already opened, so the card's keys can stand beside other
// keys in the same object. The order differs from that of `decode`, which does not matter because
// values are looked up by key.
void WeatherCard::encodeInto(KeyedEncoder& e) const {
  e.set("location_original", locationOriginal);
  e.set("city_or_country", cityOrCountry);
  e.set("latitude", latitude);
  e.set("longitude", longitude);
  e.setIfPresent("focus", focus);
  e.set("timezone", timezone);
  // Left out when there is no day, which `decode` accepts as absent.
  if (dateDay) e.set("date_day", formatCalendarDay(*dateDay));
  e.set("weather_data", weatherData);
}

// Opens an object of its own for the card and leaves the keys to `encodeInto`, so both ways of
// writing stay the same.
void WeatherCard::encode(Encoder& encoder) const {
  KeyedEncoder e(encoder);
  encodeInto(e);
}

namespace {

// A formatter made for one call: pattern "yyyy-MM-dd", ISO 8601 (Gregorian)
// calendar, GMT and the POSIX locale, so the device's settings never matter.
std::unique_ptr<icu::SimpleDateFormat> dayFormatter() {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale posix("en_US_POSIX");
  auto formatter = std::make_unique<icu::SimpleDateFormat>(icu::UnicodeString("yyyy-MM-dd"), posix, status);
  if (U_FAILURE(status)) return nullptr;
  // The calendar takes ownership of the cloned zone; the clone is needed because the zone from
  // `getGMT` belongs to ICU. The calendar is a raw pointer because `adoptCalendar` takes ownership
  // below, so only the failure path deletes it.
  auto* calendar = new icu::GregorianCalendar(icu::TimeZone::getGMT()->clone(), posix, status);
  if (U_FAILURE(status)) {
    delete calendar;
    return nullptr;
  }
  formatter->adoptCalendar(calendar);
  // Zone and leniency are set after the calendar is adopted, because they act on the calendar the
  // formatter holds at that moment.
  formatter->setTimeZone(*icu::TimeZone::getGMT());
  // A strict calendar refuses "2024-02-30" instead of rolling it over to 1 March.
  formatter->setLenient(false);
  return formatter;
}

}  // namespace

// Gives midnight GMT of the day, so "1970-01-02" becomes 86400000 milliseconds. Empty text, an
// impossible date or a formatter that could not be made gives none. ICU formatters are not meant
// to be shared between threads without locking, and a new one per call avoids that.
std::optional<Date> parseCalendarDay(const std::string& text) {
  auto formatter = dayFormatter();
  if (!formatter || text.empty()) return std::nullopt;
  icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition position(0);
  UDate when = formatter->parse(source, position);
  // ICU stops quietly at the end of what it can match, so the position is checked as well:
  // "2024-03-05T00:00" parses up to index 10 of 16 and is refused.
  if (position.getErrorIndex() >= 0 || position.getIndex() != source.length()) return std::nullopt;
  return Date::fromUnixMilliseconds(when);
}

// The inverse of `parseCalendarDay` for a midnight GMT date; a later time of day is dropped. The
// text is empty when no formatter could be made.
std::string formatCalendarDay(Date day) {
  auto formatter = dayFormatter();
  if (!formatter) return {};
  icu::UnicodeString out;
  // ICU counts milliseconds since 1970 and the date gives seconds: 86400 becomes 86400000 and
  // prints as "1970-01-02".
  formatter->format(day.timeIntervalSince1970() * 1000.0, out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

}  // namespace zorb::weather
