/*
 * Checks how a log line is built, when it is printed and where it goes. Formatting is tested with
 * fixed times in a fixed zone, the filter with hand-made environment blocks, and the final output
 * by capturing both standard streams. The time zone and environment belong to the whole process,
 * so the fixture puts the zone back after each of its tests.
 */
#include "app/telemetry/app_log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace zorb::telemetry {
namespace {

using std::chrono::system_clock;

// Runs the case in UTC so the printed time is fixed.
class AppLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old value is copied because setenv may invalidate the pointer from getenv. The comma
    // keeps both assignments under the if, and the flag tells an unset variable from an empty one.
    if (const char* tz = std::getenv("TZ")) saved_ = tz, hadTz_ = true;
    setenv("TZ", "UTC", 1);
    // The C library must read TZ again after each change, or local times could keep using the
    // earlier zone.
    tzset();
  }
  void TearDown() override {
    if (hadTz_) setenv("TZ", saved_.c_str(), 1); else unsetenv("TZ");
    tzset();
  }
  // 2026-03-07T21:05:01.042Z
  static system_clock::time_point when() {
    return system_clock::time_point(std::chrono::milliseconds(1772917501042LL));
  }
  std::string saved_;
  bool hadTz_ = false;
};

TEST_F(AppLogTest, LineIsTimeSymbolAndMessageUnchanged) {
  // 21:05 prints as 9:05 PM: the hour has no leading zero, while month, day and minutes do.
  EXPECT_EQ(formatLogLine("Successfully set credentials", LogLevel::success, when()),
            "[03/07, 9:05:01.042 PM UTC \xE2\x9C\x85] - Successfully set credentials");
  // An empty message leaves the prefix alone; the message is not trimmed.
  EXPECT_EQ(formatLogLine("", LogLevel::saxophone, when()),
            "[03/07, 9:05:01.042 PM UTC \xF0\x9F\x8E\xB7] - ");
  // Two spaces follow the dash, one from the prefix and one from the message. The line break
  // inside the message also stays.
  EXPECT_EQ(formatLogLine(" a\nb ", LogLevel::error, when()),
            "[03/07, 9:05:01.042 PM UTC \xE2\x9D\x8C] -  a\nb ");
  // Trailing line breaks would make blank lines after the line's own end.
  EXPECT_EQ(formatLogLine("a reply: {}\r\n\n", LogLevel::info, when()), formatLogLine("a reply: {}", LogLevel::info, when()));
}

TEST_F(AppLogTest, TimestampUsesTwelveHourClockAndLocalZone) {
  using std::chrono::hours;
  // Midnight and noon print as 12.
  const auto midnight = system_clock::time_point(std::chrono::seconds(1772841600));
  EXPECT_EQ(formatLogTimestamp(midnight), "03/07, 12:00:00.000 AM UTC");
  EXPECT_EQ(formatLogTimestamp(midnight + hours(12)), "03/07, 12:00:00.000 PM UTC");
  EXPECT_EQ(formatLogTimestamp(midnight + hours(1)), "03/07, 1:00:00.000 AM UTC");
  // In POSIX notation EST5 means five hours behind UTC, so midnight on 03/07 becomes 7 PM on
  // 03/06. This shows that the date follows the zone too. TearDown restores the old setting.
  setenv("TZ", "EST5", 1);
  tzset();
  EXPECT_EQ(formatLogTimestamp(midnight), "03/06, 7:00:00.000 PM EST");
}

TEST(AppLogFilter, OnlyExactYesSwitchesToImportantLines) {
  // The name and the value must both match in full: another case, a trailing space or a longer
  // name leaves the filter off.
  static const struct { std::vector<const char*> env; bool expected; } cases[] = {
      {{}, false},
      {{"HOME=/root"}, false},
      {{"HOME=/root", "printImportantOnly=YES"}, true},
      {{"printImportantOnly=yes"}, false},
      {{"printImportantOnly=1"}, false},
      {{"printImportantOnly="}, false},
      {{"printImportantOnlyX=YES"}, false},
      {{"printImportantOnly=YES "}, false},
  };
  for (const auto& c : cases) {
    std::vector<const char*> block = c.env;
    // The block has the shape of the C environ array, so a null pointer must mark its end.
    block.push_back(nullptr);
    EXPECT_EQ(printImportantOnlyFromEnvironment(block.data()), c.expected)
        << (c.env.empty() ? "(empty)" : c.env.back());
  }
  EXPECT_FALSE(printImportantOnlyFromEnvironment(nullptr));

  EXPECT_FALSE(logLineIsPrinted(LogLevel::warning, true));
  EXPECT_FALSE(logLineIsPrinted(LogLevel::saxophone, true));
  EXPECT_TRUE(logLineIsPrinted(LogLevel::important, true));
  // A level made from the bare number 42 still prints in important-only mode, unlike warning and
  // saxophone.
  EXPECT_TRUE(logLineIsPrinted(static_cast<LogLevel>(42), true));
  EXPECT_TRUE(logLineIsPrinted(LogLevel::warning, false));
}

TEST(AppLogOutput, LogMessageWritesOneLineToStandardError) {
  // The variable is cleared before the first message, since an inherited YES could hide these
  // network and info lines.
  unsetenv("printImportantOnly");
  ::testing::internal::CaptureStdout();
  ::testing::internal::CaptureStderr();
  logMessage("hello", LogLevel::network);
  // A message ending in line breaks ends its one line there: no blank line.
  logMessage("a reply: {}\n\n", LogLevel::info);
  logMessage("", LogLevel::info);
  const std::string out = ::testing::internal::GetCapturedStderr();
  // The bracket right after the line break is the start of the next line, which proves no blank
  // line lies between.
  EXPECT_NE(out.find("] - a reply: {}\n["), std::string::npos) << out;
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  const auto firstEnd = out.find('\n');
  ASSERT_NE(firstEnd, std::string::npos);
  EXPECT_EQ(out.front(), '[');
  EXPECT_NE(out.find(" \xF0\x9F\x9B\x9C] - hello\n"), std::string::npos);
  // The last message is empty but still gets its own line, ending in the prefix's last four
  // characters and a line break.
  EXPECT_EQ(out.substr(out.size() - 5), "] - \n");
}

}  // namespace
}  // namespace zorb::telemetry
