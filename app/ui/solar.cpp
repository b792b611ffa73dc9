/*
 * Computes eight sun events for one UTC day and place, then answers the day, night and progress
 * questions from the two official ones. Solar::make checks the coordinate and runs calculate
 * before handing out an instance, so the queries find the events already worked out. Each event
 * comes from sunEventTime, which turns the date into a day number, follows the sun's position
 * through degrees and hours, and rebuilds a UTC timestamp. An event that does not happen stays
 * empty, and each query has its own answer for that case.
 */
#include "app/ui/solar.h"

#include <cmath>
#include <ctime>

namespace zorb::appui {
namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kPi = 3.141592653589793;
constexpr double kDegreesPerHour = 15;
constexpr double kSecondsPerDay = 86400;

double sinDeg(double d) { return std::sin(d * kDegToRad); }
double cosDeg(double d) { return std::cos(d * kDegToRad); }
double tanDeg(double d) { return std::tan(d * kDegToRad); }

// Civil date of a day count since 1970-01-01 (proleptic Gregorian).
struct CivilDate {
  long year;
  unsigned month, day;
};

CivilDate civilFromDays(long z) {
  z += 719468;
  // Integer division truncates towards zero, so negative counts are shifted first to round down.
  // Years start in March here, which puts the leap day last: z = 0 gives era 4, yoe 369, doy 306
  // and mp 10, hence 1 January, and the m <= 2 term lifts 1969 to 1970.
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long y = static_cast<long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  const unsigned m = mp < 10 ? mp + 3 : mp - 9;
  return {y + (m <= 2), m, d};
}

long daysFromCivil(long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long>(doe) - 719468;
}

// Whole days since 1970 of the UTC day holding `unixSeconds`, or empty when
// the value is not a finite time.
std::optional<long> utcDay(double unixSeconds) {
  // Converting NaN or infinity to an integer is undefined, so this test must precede the cast.
  // Flooring puts -1 second in day -1, not day 0.
  if (!std::isfinite(unixSeconds)) return std::nullopt;
  return static_cast<long>(std::floor(unixSeconds / kSecondsPerDay));
}

}  // namespace

bool GeoCoordinate::isValid() const {
  // A NaN fails these comparisons, so it counts as invalid.
  return latitude >= -90 && latitude <= 90 && longitude >= -180 && longitude <= 180;
}

double sunZenithRadians(SunZenith zenith) {
  switch (zenith) {
    case SunZenith::official: return 90.83 * kPi / 180;
    case SunZenith::civil: return 96.0 * kPi / 180;
    case SunZenith::nautical: return 102.0 * kPi / 180;
    case SunZenith::astronomical: return 108.0 * kPi / 180;
  }
  return 0;
}

std::optional<Solar> Solar::make(Date date, GeoCoordinate coordinate) {
  if (!coordinate.isValid()) return std::nullopt;
  Solar solar(date, coordinate);
  solar.calculate();
  return solar;
}

void Solar::calculate() {
  sunrise_ = sunEventTime(SunEvent::sunrise, SunZenith::official, date_, coordinate_);
  sunset_ = sunEventTime(SunEvent::sunset, SunZenith::official, date_, coordinate_);
  civilSunrise_ = sunEventTime(SunEvent::sunrise, SunZenith::civil, date_, coordinate_);
  civilSunset_ = sunEventTime(SunEvent::sunset, SunZenith::civil, date_, coordinate_);
  nauticalSunrise_ = sunEventTime(SunEvent::sunrise, SunZenith::nautical, date_, coordinate_);
  nauticalSunset_ = sunEventTime(SunEvent::sunset, SunZenith::nautical, date_, coordinate_);
  astronomicalSunrise_ = sunEventTime(SunEvent::sunrise, SunZenith::astronomical, date_, coordinate_);
  astronomicalSunset_ = sunEventTime(SunEvent::sunset, SunZenith::astronomical, date_, coordinate_);
}

std::optional<foundation::Date> Solar::sunEventTime(SunEvent event, SunZenith zenith, Date date,
                                                    GeoCoordinate coordinate) {
  const auto day = utcDay(date.timeIntervalSince1970());
  if (!day) return std::nullopt;
  const CivilDate civil = civilFromDays(*day);
  const double n = static_cast<double>(*day - daysFromCivil(civil.year, 1, 1) + 1);

  const bool rising = event == SunEvent::sunrise;
  const double lngHour = coordinate.longitude / kDegreesPerHour;
  // First guess of the event in fractional days: 06:00 or 18:00 local, moved to UTC. Sunrise on
  // day 100 at longitude -90 gives 100 + (6 + 6) / 24 = 100.5.
  const double t = n + ((rising ? 6.0 : 18.0) - lngHour) / 24.0;
  const double m = 0.9856 * t - 3.289;

  double l = m + 1.916 * sinDeg(m) + 0.020 * sinDeg(2 * m) + 282.634;
  if (l < 0) l += 360;
  // For a valid longitude l stays below 720, so one subtraction is enough.
  if (l > 360) l -= 360;

  double ra = std::atan(0.91764 * tanDeg(l)) * 180 / kPi;
  if (ra < 0) ra += 360;
  if (ra > 360) ra -= 360;
  // The arctangent loses the quadrant, so ra is moved into that of l. With l = 100, ra is about
  // 280.9 after wrapping, and adding 90 - 270 gives 100.9.
  ra += std::floor(l / 90) * 90 - std::floor(ra / 90) * 90;
  ra /= 15;

  const double sinDec = 0.39782 * sinDeg(l);
  const double cosDec = std::cos(std::asin(sinDec));
  const double cosH = (std::cos(sunZenithRadians(zenith)) - sinDec * sinDeg(coordinate.latitude)) /
                      (cosDec * cosDeg(coordinate.latitude));
  // At or beyond 1 the sun stays below the zenith angle all day, at or beyond -1 it stays above.
  // Leaving here also keeps acos within its domain.
  if (std::isnan(cosH) || cosH >= 1 || cosH <= -1) return std::nullopt;

  double h = std::acos(cosH) * 180 / kPi;
  // acos gives the afternoon angle; sunrise is its mirror image, so 90 degrees becomes 270, or 18
  // hours.
  if (rising) h = 360 - h;
  h /= 15;

  double ut = h + ra - 0.06571 * t - 6.622 - lngHour;
  if (ut < 0) ut += 24;
  if (ut > 24) ut -= 24;

  double eventDay = date.timeIntervalSince1970();
  // ut is only a clock time, so the day is corrected here. At longitude 150 a sunrise at 20:00 UTC
  // belongs to the previous UTC day; at -120 a sunset at 02:00 belongs to the next.
  if (lngHour > 0 && ut > 12 && rising) {
    eventDay -= kSecondsPerDay;
  } else if (lngHour < 0 && ut < 12 && !rising) {
    eventDay += kSecondsPerDay;
  }
  const auto shiftedDay = utcDay(eventDay);
  if (!shiftedDay) return std::nullopt;

  const double hour = std::floor(ut);
  const double minute = std::floor((ut - hour) * 60);
  // Fractions of a second are dropped: ut = 5.515625 becomes 05:30:56.
  const double second = std::trunc(((ut - hour) * 60 - minute) * 60);
  const double unix = static_cast<double>(*shiftedDay) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  return Date::fromUnixSeconds(unix);
}

bool Solar::isDaytime() const {
  if (!sunrise_ || !sunset_) return false;
  const double now = date_.timeIntervalSince1970();
  return sunrise_->timeIntervalSince1970() <= now && now < sunset_->timeIntervalSince1970();
}

bool Solar::isNighttime() const {
  if (!sunrise_ || !sunset_) return true;
  return !isDaytime();
}

double Solar::dayProgress(Date time) const {
  const double unix = time.timeIntervalSince1970();
  long offset = 0;
  if (std::isfinite(unix)) {
    const std::time_t t = static_cast<std::time_t>(unix);
    std::tm local{};
    if (localtime_r(&t, &local)) offset = local.tm_gmtoff;
  }
  return dayProgress(time, offset);
}

double Solar::dayProgress(Date time, long utcOffsetSeconds) const {
  const double unix = time.timeIntervalSince1970();
  Date rise = time;
  Date set = time;
  if (std::isfinite(unix)) {
    const double localSeconds = unix + static_cast<double>(utcOffsetSeconds);
    // Floors in local time, then returns to UTC. With an offset of 3600, 84600 becomes 88200
    // locally, and the local day starts at 82800 UTC.
    const double startOfDay =
        std::floor(localSeconds / kSecondsPerDay) * kSecondsPerDay - static_cast<double>(utcOffsetSeconds);
    rise = Date::fromUnixSeconds(startOfDay + 6 * 3600);
    set = Date::fromUnixSeconds(startOfDay + 18 * 3600);
  }
  if (sunrise_) rise = *sunrise_;
  if (sunset_) set = *sunset_;
  if (time < rise) return 0;
  if (time > set) return 1;
  const double span = set.timeIntervalSince(rise);
  const double progress = span > 0 ? time.timeIntervalSince(rise) / span : 0;
  // Written as a negation so that a NaN progress also yields 0.
  if (!(progress > 0)) return 0;
  return progress > 1 ? 1 : progress;
}

}  // namespace zorb::appui
