#include "app/models/task_with_schedule.h"

#include <gtest/gtest.h>

#include "app/models/issue_report_metadata.h"
#include "zorb_api_v2/tasks.pb.h"

namespace zorb::models {
namespace {

TaskSchedule schedule(std::string id, TaskCadence cadence) {
  TaskSchedule s;
  s.id = std::move(id);
  s.taskCadence = cadence;
  s.isEnabled = true;
  s.timeOfDay = "7:30";
  s.timezone = "Europe/Paris";
  s.isCompleted = true;  // never sent
  return s;
}

TEST(TaskWithScheduleTest, RequestsCarryTheTaskAndOnlyItsFirstSchedule) {
  TaskWithSchedule t;
  t.task = {"task-1", "News", "Summarise the news", true, TaskNotificationOption::appOnly, TaskModelMode::plumbex};
  TaskSchedule weekly = schedule("s1", TaskCadence::onceWeekly);
  weekly.dayOfWeek = 3;
  weekly.dayOfYear = "2025-01-02";
  t.schedules = {weekly, schedule("s2", TaskCadence::onceDaily)};

  const zorb_api_v2::CreateTaskRequest create = t.createTaskRequest();
  EXPECT_EQ(create.name(), "News");
  EXPECT_EQ(create.notification_method(), zorb_api_v2::APP_ONLY);
  EXPECT_EQ(create.model_mode(), zorb_api_v2::PLUMBEX);
  ASSERT_TRUE(create.has_schedule());
  EXPECT_EQ(create.schedule().task_cadence(), zorb_api_v2::TASK_CADENCE_ONCE_WEEKLY);
  EXPECT_EQ(create.schedule().day_of_week(), 3);
  EXPECT_FALSE(create.schedule().has_day_of_month());  // absent stays absent
  EXPECT_EQ(create.schedule().day_of_year(), "2025-01-02");
  EXPECT_EQ(create.schedule().iso_utc_schedule(), "");
  EXPECT_FALSE(create.has_response_id());
  EXPECT_TRUE(create.toolset().empty());

  const zorb_api_v2::UpdateTaskRequest update = t.updateTaskRequest();
  EXPECT_EQ(update.task_id(), "task-1");
  EXPECT_EQ(update.schedule_id(), "s1");
  EXPECT_EQ(update.updated_task().SerializeAsString(), create.SerializeAsString());

  t.schedules.clear();
  EXPECT_FALSE(t.createTaskRequest().has_schedule());
  EXPECT_EQ(t.updateTaskRequest().schedule_id(), "");
}

TEST(TaskWithScheduleTest, WireTasksReadUnknownCasesAsTheFirst) {
  zorb_api_v2::TaskWithSchedule wire;  // no task at all
  auto* s = wire.add_schedules();
  s->set_schedule_id("s1");
  s->set_task_cadence(static_cast<zorb_api_v2::TaskCadence>(42));
  s->set_day_of_month(15);
  s->set_is_completed(true);
  TaskWithSchedule t = TaskWithSchedule::fromProto(wire);
  EXPECT_EQ(t.task, ZorbTask{});
  ASSERT_EQ(t.schedules.size(), 1u);
  EXPECT_EQ(t.schedules[0].taskCadence, TaskCadence::once);
  EXPECT_EQ(t.schedules[0].dayOfMonth, 15);
  EXPECT_FALSE(t.schedules[0].dayOfWeek);
  EXPECT_FALSE(t.schedules[0].dayOfYear);
  EXPECT_TRUE(t.schedules[0].isCompleted);

  zorb_api_v2::Task task;
  task.set_notification_method(static_cast<zorb_api_v2::NotificationUiOption>(9));
  task.set_model_mode(zorb_api_v2::IMAGEGEN);
  EXPECT_EQ(ZorbTask::fromProto(task).notificationMethod, TaskNotificationOption::default_);
  EXPECT_EQ(ZorbTask::fromProto(task).modelMode, TaskModelMode::imagegen);
}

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
  ASSERT_EQ(allTaskCadences().size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(allTaskCadences()[i], cases[i].cadence);
    EXPECT_EQ(taskCadenceFromRaw(cases[i].raw), cases[i].cadence);
    EXPECT_EQ(rawValue(cases[i].cadence), cases[i].raw);
    EXPECT_EQ(displayName(cases[i].cadence), cases[i].name);
  }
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
  b.schedules[0].isEnabled = false;
  EXPECT_NE(a, b);
}

TEST(IssueReportMetadataTest, AbsentOptionalsAreLeftOutAndBadTextCannotBeWritten) {
  IssueReportMetadata m{.countryCode = "FR", .userId = "u1", .feedbackType = "issue_report"};
  EXPECT_EQ(m.jsonString(), R"({"platform":"iOS","countryCode":"FR","userId":"u1","feedbackType":"issue_report"})");
  m.conversationId = std::string("\xff\xfe");
  EXPECT_FALSE(m.jsonString());
}

}  // namespace
}  // namespace zorb::models
