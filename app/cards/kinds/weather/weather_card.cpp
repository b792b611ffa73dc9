/*
 * Converts the weather card and its nested forecast records to and from JSON. The forecast records
 * each have a constexpr table pairing JSON keys with members, and both their decode and encode
 * pass that table to the foundation helpers, which keeps the two directions in step. WeatherCard
 * is handled key by key instead, since its day has to be turned from text into a Date and back.
 * That conversion uses an ICU formatter built anew for each call and fixed to GMT, so calls share
 * no formatter state.
 */
#include "app/cards/kinds/weather/weather_card.h"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <memory>

#include "platform/foundation/json_coding.h"
#include "platform/foundation/json_fields.h"

namespace zorb::weather {

using foundation::Decoder;
using foundation::Encoder;
using foundation::KeyedDecoder;
using foundation::KeyedEncoder;

// Each record's fields are read and written under their own names, in
// declaration order.
using foundation::field;

// Each line ties a JSON key to the member that holds its value. A new member needs a line here, or
// it is neither read nor written. Renaming a key changes the format in both directions, so JSON
// written under the old key no longer matches.
constexpr auto kMetadataFields = foundation::jsonFields(
    field("attributionURL", &Metadata::attributionURL),
    field("expireTime", &Metadata::expireTime),
    field("latitude", &Metadata::latitude),
    field("longitude", &Metadata::longitude),
    field("readTime", &Metadata::readTime),
    field("reportedTime", &Metadata::reportedTime),
    field("units", &Metadata::units),
    field("version", &Metadata::version),
    field("sourceType", &Metadata::sourceType));

// The record adds no logic of its own around the table; the other table-driven records below
// follow the same pattern, so a conversion special to one field would have to be added here or in
// the member's type.
Metadata Metadata::decode(const Decoder& decoder) {
  return foundation::decodeFields<Metadata>(decoder, kMetadataFields);
}
void Metadata::encode(Encoder& encoder) const { foundation::encodeFields(encoder, *this, kMetadataFields); }

// Similar keys are not interchangeable between tables: the gust is windGust here and in Hour, but
// windGustSpeedMax in Day and DayPartForecast. Cloud cover split by altitude appears in this table
// alone.
constexpr auto kCurrentWeatherFields = foundation::jsonFields(
    field("name", &CurrentWeather::name),
    field("metadata", &CurrentWeather::metadata),
    field("asOf", &CurrentWeather::asOf),
    field("cloudCover", &CurrentWeather::cloudCover),
    field("cloudCoverLowAltPct", &CurrentWeather::cloudCoverLowAltPct),
    field("cloudCoverMidAltPct", &CurrentWeather::cloudCoverMidAltPct),
    field("cloudCoverHighAltPct", &CurrentWeather::cloudCoverHighAltPct),
    field("conditionCode", &CurrentWeather::conditionCode),
    field("daylight", &CurrentWeather::daylight),
    field("humidity", &CurrentWeather::humidity),
    field("precipitationIntensity", &CurrentWeather::precipitationIntensity),
    field("pressure", &CurrentWeather::pressure),
    field("pressureTrend", &CurrentWeather::pressureTrend),
    field("temperature", &CurrentWeather::temperature),
    field("temperatureApparent", &CurrentWeather::temperatureApparent),
    field("temperatureDewPoint", &CurrentWeather::temperatureDewPoint),
    field("uvIndex", &CurrentWeather::uvIndex),
    field("visibility", &CurrentWeather::visibility),
    field("windDirection", &CurrentWeather::windDirection),
    field("windGust", &CurrentWeather::windGust),
    field("windSpeed", &CurrentWeather::windSpeed));

CurrentWeather CurrentWeather::decode(const Decoder& decoder) {
  return foundation::decodeFields<CurrentWeather>(decoder, kCurrentWeatherFields);
}
void CurrentWeather::encode(Encoder& encoder) const { foundation::encodeFields(encoder, *this, kCurrentWeatherFields); }

// Covers a span with both a start and an end, where Hour has forecastStart alone. Temperature is a
// maximum and minimum pair rather than the single reading found in Hour and CurrentWeather.
constexpr auto kDayPartForecastFields = foundation::jsonFields(
    field("forecastStart", &DayPartForecast::forecastStart),
    field("forecastEnd", &DayPartForecast::forecastEnd),
    field("cloudCover", &DayPartForecast::cloudCover),
    field("conditionCode", &DayPartForecast::conditionCode),
    field("humidity", &DayPartForecast::humidity),
    field("precipitationAmount", &DayPartForecast::precipitationAmount),
    field("precipitationChance", &DayPartForecast::precipitationChance),
    field("precipitationType", &DayPartForecast::precipitationType),
    field("snowfallAmount", &DayPartForecast::snowfallAmount),
    field("temperatureMax", &DayPartForecast::temperatureMax),
    field("temperatureMin", &DayPartForecast::temperatureMin),
    field("windDirection", &DayPartForecast::windDirection),
    field("windGustSpeedMax", &DayPartForecast::windGustSpeedMax),
    field("windSpeed", &DayPartForecast::windSpeed),
    field("windSpeedMax", &DayPartForecast::windSpeedMax));

DayPartForecast DayPartForecast::decode(const Decoder& decoder) {
  return foundation::decodeFields<DayPartForecast>(decoder, kDayPartForecastFields);
}
void DayPartForecast::encode(Encoder& encoder) const {
  foundation::encodeFields(encoder, *this, kDayPartForecastFields);
}

// Wind speed is windSpeedAvg here but windSpeed in DayPartForecast, and the UV key is maxUvIndex
// rather than uvIndex. Sunrise and sunset have four keys apiece: the plain one, then civil,
// nautical and astronomical twilight, when the sun stands 6, 12 and 18 degrees below the horizon.
constexpr auto kDayFields = foundation::jsonFields(
    field("forecastStart", &Day::forecastStart),
    field("forecastEnd", &Day::forecastEnd),
    field("conditionCode", &Day::conditionCode),
    field("maxUvIndex", &Day::maxUvIndex),
    field("moonPhase", &Day::moonPhase),
    field("moonrise", &Day::moonrise),
    field("moonset", &Day::moonset),
    field("precipitationAmount", &Day::precipitationAmount),
    field("precipitationChance", &Day::precipitationChance),
    field("precipitationType", &Day::precipitationType),
    field("snowfallAmount", &Day::snowfallAmount),
    field("solarMidnight", &Day::solarMidnight),
    field("solarNoon", &Day::solarNoon),
    field("sunrise", &Day::sunrise),
    field("sunriseCivil", &Day::sunriseCivil),
    field("sunriseNautical", &Day::sunriseNautical),
    field("sunriseAstronomical", &Day::sunriseAstronomical),
    field("sunset", &Day::sunset),
    field("sunsetCivil", &Day::sunsetCivil),
    field("sunsetNautical", &Day::sunsetNautical),
    field("sunsetAstronomical", &Day::sunsetAstronomical),
    field("temperatureMax", &Day::temperatureMax),
    field("temperatureMin", &Day::temperatureMin),
    field("windGustSpeedMax", &Day::windGustSpeedMax),
    field("windSpeedAvg", &Day::windSpeedAvg),
    field("windSpeedMax", &Day::windSpeedMax),
    field("daytimeForecast", &Day::daytimeForecast),
    field("overnightForecast", &Day::overnightForecast),
    field("restOfDayForecast", &Day::restOfDayForecast));

Day Day::decode(const Decoder& decoder) { return foundation::decodeFields<Day>(decoder, kDayFields); }
void Day::encode(Encoder& encoder) const { foundation::encodeFields(encoder, *this, kDayFields); }

// Carries precipitation both as an amount and as an intensity; CurrentWeather has the intensity
// without the amount, Day and DayPartForecast the amount without the intensity.
constexpr auto kHourFields = foundation::jsonFields(
    field("forecastStart", &Hour::forecastStart),
    field("cloudCover", &Hour::cloudCover),
    field("conditionCode", &Hour::conditionCode),
    field("daylight", &Hour::daylight),
    field("humidity", &Hour::humidity),
    field("precipitationAmount", &Hour::precipitationAmount),
    field("precipitationIntensity", &Hour::precipitationIntensity),
    field("precipitationChance", &Hour::precipitationChance),
    field("precipitationType", &Hour::precipitationType),
    field("pressure", &Hour::pressure),
    field("pressureTrend", &Hour::pressureTrend),
    field("snowfallIntensity", &Hour::snowfallIntensity),
    field("snowfallAmount", &Hour::snowfallAmount),
    field("temperature", &Hour::temperature),
    field("temperatureApparent", &Hour::temperatureApparent),
    field("temperatureDewPoint", &Hour::temperatureDewPoint),
    field("uvIndex", &Hour::uvIndex),
    field("visibility", &Hour::visibility),
    field("windDirection", &Hour::windDirection),
    field("windGust", &Hour::windGust),
    field("windSpeed", &Hour::windSpeed));

Hour Hour::decode(const Decoder& decoder) { return foundation::decodeFields<Hour>(decoder, kHourFields); }
void Hour::encode(Encoder& encoder) const { foundation::encodeFields(encoder, *this, kHourFields); }

// The list lies under "days" here and under "hours" in ForecastHourly, while name and metadata use
// the same keys as in CurrentWeather.
constexpr auto kForecastDailyFields = foundation::jsonFields(
    field("name", &ForecastDaily::name),
    field("metadata", &ForecastDaily::metadata),
    field("days", &ForecastDaily::days));

ForecastDaily ForecastDaily::decode(const Decoder& decoder) {
  return foundation::decodeFields<ForecastDaily>(decoder, kForecastDailyFields);
}
void ForecastDaily::encode(Encoder& encoder) const { foundation::encodeFields(encoder, *this, kForecastDailyFields); }

constexpr auto kForecastHourlyFields = foundation::jsonFields(
    field("name", &ForecastHourly::name),
    field("metadata", &ForecastHourly::metadata),
    field("hours", &ForecastHourly::hours));

ForecastHourly ForecastHourly::decode(const Decoder& decoder) {
  return foundation::decodeFields<ForecastHourly>(decoder, kForecastHourlyFields);
}
void ForecastHourly::encode(Encoder& encoder) const { foundation::encodeFields(encoder, *this, kForecastHourlyFields); }

// Keys from this level down are camelCase, although the card itself stores the record under the
// snake_case key weather_data. Keep the two styles apart when adding keys.
constexpr auto kWeatherDataFields = foundation::jsonFields(
    field("currentWeather", &WeatherData::currentWeather),
    field("forecastDaily", &WeatherData::forecastDaily),
    field("forecastHourly", &WeatherData::forecastHourly));

WeatherData WeatherData::decode(const Decoder& decoder) {
  return foundation::decodeFields<WeatherData>(decoder, kWeatherDataFields);
}
void WeatherData::encode(Encoder& encoder) const { foundation::encodeFields(encoder, *this, kWeatherDataFields); }

// Reads the card through one KeyedDecoder, which also holds the failure state that the date step
// asks about. focus and date_day may be absent without error; the other keys are required.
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
  // The date is looked at only while nothing has failed, so a bad day is not reported on top of an
  // earlier error.
  if (day && !d.failed()) {
    // A missing day leaves dateDay empty, but a day that is present and cannot be parsed is an
    // error: text with month 13 fails the decode instead of passing as "no day".
    r.dateDay = parseCalendarDay(*day);
    if (!r.dateDay) {
      d.fail("date_day", foundation::CodingErrorKind::kDataCorrupted,
             "Date string does not match format yyyy-MM-dd");
    }
  }
  return r;
}

// Writes into an encoder that is already keyed, so a caller can put these keys into one object
// together with its own. The order differs from the reads in decode: focus comes before timezone
// and date_day before weather_data.
void WeatherCard::encodeInto(KeyedEncoder& e) const {
  e.set("location_original", locationOriginal);
  e.set("city_or_country", cityOrCountry);
  e.set("latitude", latitude);
  e.set("longitude", longitude);
  e.setIfPresent("focus", focus);
  e.set("timezone", timezone);
  // Left out when there is no day, as focus is when absent, which matches the optional reads in
  // decode. The Date is written as a GMT calendar day, so its time of day is lost.
  if (dateDay) e.set("date_day", formatCalendarDay(*dateDay));
  e.set("weather_data", weatherData);
}

// Opens the keyed object and leaves the content to encodeInto, so a new key belongs there and not
// here.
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
  // ICU reports errors through status rather than by throwing; a null result tells both callers
  // that no formatter could be made.
  if (U_FAILURE(status)) return nullptr;
  // The calendar takes ownership of the zone it is given, and getGMT returns an object ICU keeps,
  // hence the clone. The calendar itself is a raw pointer because adoptCalendar takes it over;
  // until that call it has to be deleted by hand, as the failure branch does.
  auto* calendar = new icu::GregorianCalendar(icu::TimeZone::getGMT()->clone(), posix, status);
  if (U_FAILURE(status)) {
    delete calendar;
    return nullptr;
  }
  formatter->adoptCalendar(calendar);
  formatter->setTimeZone(*icu::TimeZone::getGMT());
  // Has to follow adoptCalendar, because leniency is kept on the calendar and a new one starts
  // lenient. Without it, month 13 would roll over into January of the next year instead of
  // failing.
  formatter->setLenient(false);
  return formatter;
}

}  // namespace

// Gives midnight GMT at the start of the day, or nullopt for empty text, text that does not parse
// in full, or a formatter that could not be made.
std::optional<Date> parseCalendarDay(const std::string& text) {
  auto formatter = dayFormatter();
  if (!formatter || text.empty()) return std::nullopt;
  icu::UnicodeString source = icu::UnicodeString::fromUTF8(text);
  icu::ParsePosition position(0);
  UDate when = formatter->parse(source, position);
  // This parse overload reports through position: the error index stays -1 on success. Parsing may
  // also stop early without an error, so the end is compared with the length: a ten-character day
  // followed by "T00" stops at 10 of 13 and is refused.
  if (position.getErrorIndex() >= 0 || position.getIndex() != source.length()) return std::nullopt;
  return Date::fromUnixMilliseconds(when);
}

// Names the GMT day that contains the moment, which can differ from the local one: 23:30 in a zone
// two hours behind GMT is already 01:30 of the next day. Returns an empty string if no formatter
// could be made.
std::string formatCalendarDay(Date day) {
  auto formatter = dayFormatter();
  if (!formatter) return {};
  icu::UnicodeString out;
  // ICU counts milliseconds since 1970 and Date gives seconds here, hence the factor of 1000;
  // parseCalendarDay passes milliseconds back unchanged.
  formatter->format(day.timeIntervalSince1970() * 1000.0, out);
  std::string text;
  out.toUTF8String(text);
  return text;
}

}  // namespace zorb::weather
