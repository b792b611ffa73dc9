// Solar: sunrise and sunset for one day and one place under the four usual
// definitions (official, civil, nautical, astronomical), computed in UTC with
// the Almanac for Computers (1990) sunrise/sunset algorithm, plus whether it is
// day and how far the daylight has progressed.
//
// An immutable value; creation and reads are pure and may run on any thread.
// `dayProgress` reads the device's local time zone unless an offset is given.
//
//   auto solar = Solar::make(Date::now(clock), {40.0, -74.0});
//   if (solar && solar->isDaytime()) { ... }
//   double progress = solar ? solar->dayProgress(now) : 0.5;
#pragma once

#include <optional>

#include "platform/foundation/date.h"

namespace zorb::appui {

struct GeoCoordinate {
  double latitude = 0;   // degrees, north positive
  double longitude = 0;  // degrees, east positive

  // Latitude within [-90, 90] and longitude within [-180, 180].
  bool isValid() const;
};

// Zenith angles of the four definitions, held in radians.
enum class SunZenith { official, civil, nautical, astronomical };
double sunZenithRadians(SunZenith zenith);

enum class SunEvent { sunrise, sunset };

class Solar {
 public:
  using Date = foundation::Date;

  // Empty when the coordinate is not valid; otherwise all eight events.
  static std::optional<Solar> make(Date date, GeoCoordinate coordinate);

  GeoCoordinate coordinate() const { return coordinate_; }
  Date date() const { return date_; }
  std::optional<Date> sunrise() const { return sunrise_; }
  std::optional<Date> sunset() const { return sunset_; }
  std::optional<Date> civilSunrise() const { return civilSunrise_; }
  std::optional<Date> civilSunset() const { return civilSunset_; }
  std::optional<Date> nauticalSunrise() const { return nauticalSunrise_; }
  std::optional<Date> nauticalSunset() const { return nauticalSunset_; }
  std::optional<Date> astronomicalSunrise() const { return astronomicalSunrise_; }
  std::optional<Date> astronomicalSunset() const { return astronomicalSunset_; }

  // True when both official events exist and sunrise <= date < sunset.
  bool isDaytime() const;
  // Not daytime when both events exist; true when either is absent.
  bool isNighttime() const;

  // 0 before sunrise, 1 after sunset, linear in between. Absent official
  // events fall back to 06:00 and 18:00 of the local day of `time`.
  double dayProgress(Date time) const;
  // The same with an explicit local offset from UTC in seconds.
  double dayProgress(Date time, long utcOffsetSeconds) const;

  // One event for a day (any moment in it) and place; empty when the sun does
  // not cross the zenith that day.
  static std::optional<Date> sunEventTime(SunEvent event, SunZenith zenith, Date date,
                                          GeoCoordinate coordinate);

 private:
  Solar(Date date, GeoCoordinate coordinate) : coordinate_(coordinate), date_(date) {}
  void calculate();

  GeoCoordinate coordinate_;
  Date date_;
  std::optional<Date> sunrise_, sunset_;
  std::optional<Date> civilSunrise_, civilSunset_;
  std::optional<Date> nauticalSunrise_, nauticalSunset_;
  std::optional<Date> astronomicalSunrise_, astronomicalSunset_;
};

}  // namespace zorb::appui
