/*
 * Checks the fixed texts of the task types and the JSON that an issue report writes. Tables pair
 * enum values with their raw texts, and the loops convert in both directions, so a reader and its
 * writer cannot drift apart unnoticed. The shared fixture supplies a filled schedule where
 * equality of whole tasks is tested.
 */
#include "app/models/task_with_schedule.h"

#include <gtest/gtest.h>

#include "app/models/issue_report_metadata.h"
#include "tests/app/models/task_fixture.h"

namespace zorb::models {
namespace {

using testing::schedule;

TEST(TaskValueTextsTest, CadencesReadTheirRawTextsAndShowTheirNames) {
  static const struct {
    const char* raw;
    TaskCadence cadence;
    const char* name;
  } cases[] = {{"once", TaskCadence::once, "Once"},
               {"daily", TaskCadence::onceDaily, "Daily"},
               {"weekly", TaskCadence::onceWeekly, "Weekly"},
               {"weekday", TaskCadence::onceWeekday, "Weekdays"},
               {"monthly", TaskCadence::onceMonthly, "Monthly"},
               {"annually", TaskCadence::onceAnnually, "Annually"},
               {"instant", TaskCadence::onceInstant, "Instant"}};
  // This has to be fatal and come before the loop, which indexes allTaskCadences() by table
  // position. It also makes a newly added cadence fail until the table has a row for it.
  ASSERT_EQ(allTaskCadences().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(allTaskCadences()[i], cases[i].cadence);
    EXPECT_EQ(taskCadenceFromRaw(cases[i].raw), cases[i].cadence);
    EXPECT_EQ(rawValue(cases[i].cadence), cases[i].raw);
    EXPECT_EQ(displayName(cases[i].cadence), cases[i].name);
  }
  // Raw texts match exactly: "Daily" is a display name, and "weekdays" is not the raw "weekday".
  for (const char* unknown : {"Daily", "yearly", "", "weekdays"}) EXPECT_FALSE(taskCadenceFromRaw(unknown)) << unknown;
}

TEST(TaskValueTextsTest, ScheduleLinesShowTheTimeOnlyWhenThereIsOne) {
  static const struct {
    TaskCadence cadence;
    const char* time;
    const char* line;
  } cases[] = {{TaskCadence::onceDaily, "9:00", "Daily at 9:00"},
               {TaskCadence::onceDaily, "", "Daily "},
               {TaskCadence::once, "7:30", "Once at 7:30"},
               {TaskCadence::onceWeekday, "", "Weekdays "}};
  for (const auto& c : cases) {
    TaskSchedule s;
    s.taskCadence = c.cadence;
    s.timeOfDay = c.time;
    // Without a time the "at" drops out but the space after the name stays, so the expected text
    // is "Daily " and not "Daily".
    EXPECT_EQ(s.scheduleDescription(), c.line);
  }
}

TEST(TaskValueTextsTest, NotificationSwitchesRoundTripThroughTheOption) {
  static const struct {
    TaskNotificationOption option;
    const char* raw;
    bool push, email;
  } cases[] = {{TaskNotificationOption::default_, "default", true, true},
               {TaskNotificationOption::emailOnly, "email_only", false, true},
               {TaskNotificationOption::appOnly, "app_only", true, false},
               {TaskNotificationOption::off, "off", false, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(includesPush(c.option), c.push) << c.raw;
    EXPECT_EQ(includesEmail(c.option), c.email) << c.raw;
    // Four options cover the four combinations of two switches, so converting there and back loses
    // nothing: push off with email on gives emailOnly again.
    EXPECT_EQ(taskNotificationOption(c.push, c.email), c.option) << c.raw;
    EXPECT_EQ(taskNotificationOptionFromRaw(c.raw), c.option);
  }
  EXPECT_FALSE(taskNotificationOptionFromRaw("emailOnly"));
  EXPECT_EQ(taskModelModeFromRaw("plumbex"), TaskModelMode::plumbex);
  EXPECT_EQ(rawValue(TaskModelMode::imagegen), "imagegen");
  EXPECT_FALSE(taskModelModeFromRaw("Base"));
}

TEST(TaskValueTextsTest, SchedulesDifferingOnlyInTheSwitchAreDifferentTasks) {
  TaskWithSchedule a;
  a.schedules = {schedule("s1", TaskCadence::onceDaily)};
  TaskWithSchedule b = a;
  // `b` holds its own copy of the schedules, so this leaves `a` enabled.
  b.schedules[0].isEnabled = false;
  EXPECT_NE(a, b);
}

TEST(IssueReportMetadataTest, AbsentOptionalsAreLeftOutAndBadTextCannotBeWritten) {
  IssueReportMetadata m{.countryCode = "FR", .userId = "u1", .feedbackType = "issue_report"};
  // The absent conversationId leaves no key at all, not even a null, while "platform" is written
  // without being set above.
  EXPECT_EQ(m.jsonString(), R"({"platform":"iOS","countryCode":"FR","userId":"u1","feedbackType":"issue_report"})");
  // These two bytes are not valid UTF-8, so the report cannot be written as JSON and the result is
  // absent.
  m.conversationId = std::string("\xff\xfe");
  EXPECT_FALSE(m.jsonString());
}

}  // namespace
}  // namespace zorb::models
