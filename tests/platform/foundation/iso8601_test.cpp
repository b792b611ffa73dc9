#include "platform/foundation/iso8601.h"

#include <gtest/gtest.h>

namespace zorb::foundation {
namespace {

TEST(Iso8601Test, ParsesTheAcceptedForms) {
  static const struct {
    const char* text;
    double unix;
  } cases[] = {
      {"1970-01-01T00:00:00Z", 0},
      {"2001-01-01T00:00:00Z", 978307200},
      {"2023-11-14T22:13:20Z", 1700000000},
      {"2023-11-14T22:13:20.250Z", 1700000000.25},
      {"2023-11-15T00:13:20+02:00", 1700000000},
      {"2023-11-14T20:13:20-0200", 1700000000},
      {"2023-11-14t22:13:20z", 1700000000},
      {"2023-11-14 22:13:20Z", 1700000000},
      {"2024-02-29T12:00:00Z", 1709208000},
      {"1969-12-31T23:59:59Z", -1},
  };
  for (const auto& c : cases) {
    const auto date = parseIso8601(c.text);
    ASSERT_TRUE(date.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), c.unix) << c.text;
  }
}

TEST(Iso8601Test, RejectsMalformedAndOutOfRangeText) {
  for (const char* bad : {"", "2023-11-14", "2023-11-14T22:13:20", "2023-13-01T00:00:00Z",
                          "2023-02-29T00:00:00Z", "2023-11-14T24:00:00Z", "2023-11-14T22:13:20.Z",
                          "2023-11-14T22:13:20Zjunk", "23-11-14T22:13:20Z", "2023-11-14T22:13:20+2"}) {
    EXPECT_FALSE(parseIso8601(bad).has_value()) << bad;
  }
  EXPECT_FALSE(parseIso8601("2023-11-14T22:13:20.5Z", FractionalSeconds::kForbidden).has_value());
  EXPECT_FALSE(parseIso8601("2023-11-14T22:13:20Z", FractionalSeconds::kRequired).has_value());
}

TEST(Iso8601Test, FormatsInUtcAndRoundTrips) {
  const Date d = Date::fromUnixSeconds(1700000000.25);
  EXPECT_EQ(formatIso8601(d), "2023-11-14T22:13:20Z");
  EXPECT_EQ(formatIso8601(d, {.fractionalDigits = 3}), "2023-11-14T22:13:20.250Z");
  EXPECT_EQ(formatIso8601(Date::fromUnixSeconds(-0.5), {.fractionalDigits = 3}), "1969-12-31T23:59:59.500Z");
  EXPECT_EQ(formatIso8601(d, {.utcOffsetMinutes = 120}), "2023-11-15T00:13:20+02:00");
  EXPECT_EQ(formatIso8601(d, {.fractionalDigits = 3, .utcOffsetMinutes = -330}), "2023-11-14T16:43:20.250-05:30");
  EXPECT_EQ(parseIso8601("2023-11-14T16:43:20.250-05:30"), d);
  // Rounding carries into the minute instead of writing 60 seconds.
  EXPECT_EQ(formatIso8601(Date::fromUnixSeconds(59.9996), {.fractionalDigits = 3}), "1970-01-01T00:01:00.000Z");
  for (double unix : {0.0, 978307200.125, 1709208000.5, -86400.75, 4102444800.0}) {
    const Date date = Date::fromUnixSeconds(unix);
    EXPECT_EQ(parseIso8601(formatIso8601(date, {.fractionalDigits = 3})), date) << unix;
  }
}

TEST(DateTest, ConvertsBetweenReferenceAndUnixTime) {
  const Date d = Date::fromUnixSeconds(978307260);
  EXPECT_EQ(d.timeIntervalSinceReferenceDate(), 60);
  EXPECT_EQ(Date::fromReferenceSeconds(60), d);
  EXPECT_EQ(d.addingTimeInterval(-60), Date());
  EXPECT_LT(Date(), d);
}

}  // namespace
}  // namespace zorb::foundation
