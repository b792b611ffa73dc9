#include "app/ui/solar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorb::appui {
namespace {

using foundation::Date;

Date utcNoon(long unixDayStart) { return Date::fromUnixSeconds(static_cast<double>(unixDayStart) + 43200); }

// Unix seconds of 00:00 UTC for a few dates used below.
constexpr long k19900625 = 646272000;
constexpr long k20240320 = 1710892800;
constexpr long k20240621 = 1718928000;
constexpr long k20241221 = 1734739200;

TEST(SolarTest, OfficialEventsMatchTheAlgorithmWorkedByHandAndPublishedTimes) {
  struct Case {
    const char* place;
    long day;
    GeoCoordinate where;
    double sunrise, sunset;        // the algorithm by hand, unix seconds
    double almanacRise, almanacSet;  // published times, unix seconds (minute precision)
  };
  static const Case cases[] = {
      // The almanac's own example: Wayne, New Jersey, sunrise 05:26 EDT.
      {"Wayne NJ", k19900625, {40.9, -74.3}, 646305990, 646360379, 646305960, 646360380},
      // New York on the March equinox: 06:59 and 19:10 EDT.
      {"New York", k20240320, {40.7128, -74.006}, 1710932297, 1710976139, 1710932340, 1710976200},
      // London at midsummer: 04:43 and 21:21 BST.
      {"London", k20240621, {51.5074, -0.1278}, 1718941390, 1719001296, 1718941380, 1719001260},
      // Tokyo: 05:45 and 17:53 JST; the sunrise falls on the previous UTC day.
      {"Tokyo", k20240320, {35.68, 139.69}, 1710881086, 1710924790, 1710881100, 1710924780},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.place);
    auto solar = Solar::make(utcNoon(c.day), c.where);
    ASSERT_TRUE(solar);
    ASSERT_TRUE(solar->sunrise() && solar->sunset());
    EXPECT_NEAR(solar->sunrise()->timeIntervalSince1970(), c.sunrise, 1);
    EXPECT_NEAR(solar->sunset()->timeIntervalSince1970(), c.sunset, 1);
    EXPECT_NEAR(solar->sunrise()->timeIntervalSince1970(), c.almanacRise, 4 * 60);
    EXPECT_NEAR(solar->sunset()->timeIntervalSince1970(), c.almanacSet, 4 * 60);
  }
}

TEST(SolarTest, MidLatitudeEquinoxHasAllEightEventsInOrder) {
  for (double longitude : {-100.0, 0.0, 100.0}) {
    SCOPED_TRACE(longitude);
    auto s = Solar::make(utcNoon(k20240320), {40, longitude});
    ASSERT_TRUE(s);
    const std::optional<Date> events[] = {s->astronomicalSunrise(), s->nauticalSunrise(), s->civilSunrise(),
                                          s->sunrise(),             s->sunset(),          s->civilSunset(),
                                          s->nauticalSunset(),      s->astronomicalSunset()};
    for (const auto& e : events) ASSERT_TRUE(e);
    for (size_t i = 1; i < std::size(events); ++i) EXPECT_LT(*events[i - 1], *events[i]) << i;
  }
}

TEST(SolarTest, WesternSunsetAfterMidnightUtcIsDatedTheNextDay) {
  // Los Angeles: 19:10 PDT is 02:10 UTC on the 21st.
  auto s = Solar::make(Date::fromUnixSeconds(k20240320 + 3600), {34.05, -118.24});
  ASSERT_TRUE(s && s->sunset());
  EXPECT_GT(s->sunset()->timeIntervalSince1970(), k20240320 + 86400.0);
}

TEST(SolarTest, PolarDayAndNightLeaveOfficialEventsAbsent) {
  // Tromsø at midsummer: the sun never sets.
  auto summer = Solar::make(utcNoon(k20240621), {69.65, 18.96});
  ASSERT_TRUE(summer);
  EXPECT_FALSE(summer->sunrise());
  EXPECT_FALSE(summer->sunset());
  EXPECT_FALSE(summer->isDaytime());
  EXPECT_TRUE(summer->isNighttime());
  // Local day fallback: 06:00 to 18:00 at offset 0, so noon is halfway.
  EXPECT_DOUBLE_EQ(summer->dayProgress(utcNoon(k20240621), 0), 0.5);
  EXPECT_DOUBLE_EQ(summer->dayProgress(Date::fromUnixSeconds(k20240621 + 3 * 3600), 0), 0);

  // At midwinter the sun stays below the horizon, yet twilight still happens.
  auto winter = Solar::make(utcNoon(k20241221), {69.65, 18.96});
  ASSERT_TRUE(winter);
  EXPECT_FALSE(winter->sunrise());
  EXPECT_FALSE(winter->sunset());
  EXPECT_TRUE(winter->civilSunrise());
  EXPECT_TRUE(winter->astronomicalSunset());
}

TEST(SolarTest, InvalidCoordinatesMakeNoSolar) {
  EXPECT_FALSE(Solar::make(utcNoon(k20240320), {91, 0}));
  EXPECT_FALSE(Solar::make(utcNoon(k20240320), {0, 181}));
  EXPECT_FALSE(Solar::make(utcNoon(k20240320), {std::nan(""), 0}));
  EXPECT_TRUE(Solar::make(utcNoon(k20240320), {-90, 180}));
}

TEST(SolarTest, DaytimeAndProgressAcrossTheDay) {
  auto s = Solar::make(utcNoon(k20240621), {51.5074, -0.1278});
  ASSERT_TRUE(s && s->sunrise() && s->sunset());
  EXPECT_TRUE(s->isDaytime());
  EXPECT_FALSE(s->isNighttime());
  const Date rise = *s->sunrise(), set = *s->sunset();
  const Date mid = rise.addingTimeInterval(set.timeIntervalSince(rise) / 2);
  struct Case { Date at; double progress; };
  const Case cases[] = {{rise.addingTimeInterval(-60), 0}, {rise, 0}, {mid, 0.5}, {set, 1},
                        {set.addingTimeInterval(60), 1}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(s->dayProgress(c.at, 3600), c.progress);

  auto night = Solar::make(Date::fromUnixSeconds(k20240621 + 60), {51.5074, -0.1278});
  ASSERT_TRUE(night);
  EXPECT_TRUE(night->isNighttime());
}

}  // namespace
}  // namespace zorb::appui
