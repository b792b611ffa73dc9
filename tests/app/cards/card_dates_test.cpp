#include "app/cards/card_dates.h"

#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/coding_error.h"

namespace zorb::cards {
namespace {

using foundation::FormatLocale;
using models::Date;

Date utc(double unixSeconds) { return Date::fromUnixSeconds(unixSeconds); }
// 2024-05-01T13:30:00Z.
constexpr double kMay1 = 1714570200;
// Monday 2024-04-29T10:00:00Z.
constexpr double kMonday = 1714384800;

TEST(CardDatesTest, ServerTextsReadAndWriteInTheirZones) {
  std::optional<Date> ny = parseCardDate("2024-05-01T09:30:00.123456", "America/New_York");
  ASSERT_TRUE(ny);
  EXPECT_NEAR(ny->timeIntervalSince1970(), kMay1 + 0.123456, 1e-3);
  std::optional<Date> zulu = parseCardDate("2024-05-01T09:30:00.123456Z", "Nowhere/Else");
  ASSERT_TRUE(zulu);
  EXPECT_NEAR(zulu->timeIntervalSince1970(), kMay1 - 4 * 3600 + 0.123456, 1e-3);
  EXPECT_FALSE(parseCardDate("", "UTC"));
  EXPECT_FALSE(parseCardDate("2024-05-01T09:30:00", "UTC"));

  Result<Date> offset = parseCardDateWithOffset("2024-05-01T09:30:00-04:00");
  ASSERT_TRUE(offset.ok());
  EXPECT_EQ(offset->timeIntervalSince1970(), kMay1);
  Result<Date> bad = parseCardDateWithOffset("2024-05-01 09:30");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(foundation::codingErrorKind(bad.error()), foundation::CodingErrorKind::kDataCorrupted);
  EXPECT_NE(bad.error().message().find("Invalid card date string format"), std::string::npos);

  Result<Date> stamp = parseCardTimestamp("2024-05-01T09:30:00.000000-04:00");
  ASSERT_TRUE(stamp.ok());
  EXPECT_EQ(stamp->timeIntervalSince1970(), kMay1);
  EXPECT_NE(parseCardTimestamp("yesterday").error().message().find("Invalid timestamp string format"), std::string::npos);
  // Fractions of nine digits still parse; a run of digits no date field has
  // is a format error, not a crash of the date parser.
  EXPECT_TRUE(parseCardTimestamp("2024-05-01T09:30:00.000000000-04:00").ok());
  EXPECT_FALSE(parseCardTimestamp("2024-05-01T12:00:00." + std::string(90, '1') + "-04:00").ok());

  EXPECT_EQ(formatCardDateZ(utc(kMay1), "UTC"), "2024-05-01T13:30:00.000000+0000");
  EXPECT_EQ(formatCardTimestamp(utc(kMay1), "America/New_York"), "2024-05-01T09:30:00.000000-04:00");
  EXPECT_EQ(formatCardDateWithOffset(utc(kMay1), "UTC"), "2024-05-01T13:30:00Z");
}

TEST(CardDatesTest, LabelsUnderAFixedLocaleZoneAndClock) {
  const FormatLocale english{"en_US", "UTC"};
  const Date now = utc(kMonday);
  static const struct {
    double offsetHours;
    const char* opening;
    const char* relative;
  } cases[] = {
      {7, "5pm", "Today"},         {17, "3am", "Tomorrow"},        {18, "tuesday 4am", "Tomorrow"},
      {-11, "sunday 11pm", "Yesterday"}, {7 * 24, "monday 10am", "Monday"}, {8 * 24, "tuesday 10am", "Tue, May 7"},
  };
  for (const auto& c : cases) {
    const Date d = utc(kMonday + c.offsetHours * 3600);
    EXPECT_EQ(formatOpeningTime(d, now, english), c.opening) << c.offsetHours;
    EXPECT_EQ(relativeDayName(d, now, english), c.relative) << c.offsetHours;
  }
  EXPECT_EQ(formatHourLabel(utc(kMonday + 59 * 60), utc(kMonday + 5 * 60), english), "Now");
  EXPECT_EQ(formatHourLabel(utc(kMonday + 3600), now, english), "11AM");
  EXPECT_EQ(formatClockTime(utc(kMonday + 5 * 60), english), "10:05AM");
  EXPECT_EQ(formatScheduleDate("TBD", now, english), "TBD");
  EXPECT_EQ(formatScheduleDate("2024-04-29", now, english), "Today");
  EXPECT_EQ(formatScheduleDate("2024-04-30", now, english), "Tomorrow");

  // The zone given decides what today is: 23:00 in Tokyo is still today
  // there, midnight is the next day.
  const FormatLocale tokyo{"en_US", "Asia/Tokyo"};
  EXPECT_EQ(formatDayName(utc(kMonday + 4 * 3600), now, tokyo), "Today");
  EXPECT_EQ(formatDayName(utc(kMonday + 5 * 3600), now, tokyo), "Tue");
}

TEST(CardDatesTest, FormattersServeManyThreadsWithDifferentZones) {
  const char* zones[] = {"UTC", "America/New_York", "Asia/Kolkata", "Europe/Berlin"};
  const char* expected[] = {"2024-05-01T13:30:00Z", "2024-05-01T09:30:00-04:00", "2024-05-01T19:00:00+05:30",
                            "2024-05-01T15:30:00+02:00"};
  std::vector<std::thread> threads;
  std::vector<int> good(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        if (formatCardDateWithOffset(utc(kMay1), zones[t]) == expected[t]) ++good[static_cast<std::size_t>(t)];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (int t = 0; t < 4; ++t) EXPECT_EQ(good[static_cast<std::size_t>(t)], 50) << zones[t];
}

}  // namespace
}  // namespace zorb::cards
