/*
 * Checks task conversion in both directions. Outgoing, a task with its schedules becomes a create
 * request, and the update request wraps that same content with the ids of the task and schedule.
 * Incoming, missing parts and enum numbers without a name fall back to the model's defaults.
 */
#include "api/backend/conversions/task_conversion.h"

#include <gtest/gtest.h>

#include "tests/app/models/task_fixture.h"
#include "zorb_api_v2/tasks.pb.h"

namespace zorb::backend {
namespace {

using models::testing::schedule;

TEST(TaskConversionTest, RequestsCarryTheTaskAndOnlyItsFirstSchedule) {
  models::TaskWithSchedule t;
  t.task = {"task-1", "News", "Summarise the news", true, models::TaskNotificationOption::appOnly,
            models::TaskModelMode::plumbex};
  models::TaskSchedule weekly = schedule("s1", models::TaskCadence::onceWeekly);
  weekly.dayOfWeek = 3;
  weekly.dayOfYear = "2025-01-02";
  // The second schedule is there to be left out: a request has room for one, and the first in the
  // list is taken.
  t.schedules = {weekly, schedule("s2", models::TaskCadence::onceDaily)};

  const zorb_api_v2::CreateTaskRequest create = createTaskRequest(t);
  EXPECT_EQ(create.name(), "News");
  EXPECT_EQ(create.notification_method(), zorb_api_v2::APP_ONLY);
  EXPECT_EQ(create.model_mode(), zorb_api_v2::PLUMBEX);
  ASSERT_TRUE(create.has_schedule());
  EXPECT_EQ(create.schedule().task_cadence(), zorb_api_v2::TASK_CADENCE_ONCE_WEEKLY);
  EXPECT_EQ(create.schedule().day_of_week(), 3);
  EXPECT_FALSE(create.schedule().has_day_of_month());  // absent stays absent
  EXPECT_EQ(create.schedule().day_of_year(), "2025-01-02");
  EXPECT_EQ(create.schedule().iso_utc_schedule(), "");
  // The response id and the toolset are not filled in from the task, so they stay unset in the
  // request.
  EXPECT_FALSE(create.has_response_id());
  EXPECT_TRUE(create.toolset().empty());

  const zorb_api_v2::UpdateTaskRequest update = updateTaskRequest(t);
  EXPECT_EQ(update.task_id(), "task-1");
  EXPECT_EQ(update.schedule_id(), "s1");
  // Protobuf messages have no equality operator, so the nested task is compared with the create
  // request through their bytes.
  EXPECT_EQ(update.updated_task().SerializeAsString(), create.SerializeAsString());

  t.schedules.clear();
  // With no schedules the field is left off and the schedule id is empty; the conversion must not
  // reach for a first element that isn't there.
  EXPECT_FALSE(createTaskRequest(t).has_schedule());
  EXPECT_EQ(updateTaskRequest(t).schedule_id(), "");
}

TEST(TaskConversionTest, WireTasksReadUnknownCasesAsTheFirst) {
  zorb_api_v2::TaskWithSchedule wire;  // no task at all
  auto* s = wire.add_schedules();
  s->set_schedule_id("s1");
  // A number with no named cadence, which must read as once.
  s->set_task_cadence(static_cast<zorb_api_v2::TaskCadence>(42));
  s->set_day_of_month(15);
  s->set_is_completed(true);
  models::TaskWithSchedule t = taskWithScheduleFromWire(wire);
  // The wire message had no task, which gives a default task and not a failure.
  EXPECT_EQ(t.task, models::ZorbTask{});
  ASSERT_EQ(t.schedules.size(), 1u);
  EXPECT_EQ(t.schedules[0].taskCadence, models::TaskCadence::once);
  EXPECT_EQ(t.schedules[0].dayOfMonth, 15);
  // Only the day of the month was sent, so the other two day fields stay empty and do not turn
  // into 0 or "".
  EXPECT_FALSE(t.schedules[0].dayOfWeek);
  EXPECT_FALSE(t.schedules[0].dayOfYear);
  EXPECT_TRUE(t.schedules[0].isCompleted);

  zorb_api_v2::Task task;
  task.set_notification_method(static_cast<zorb_api_v2::NotificationUiOption>(9));
  task.set_model_mode(zorb_api_v2::IMAGEGEN);
  EXPECT_EQ(zorbTaskFromWire(task).notificationMethod, models::TaskNotificationOption::default_);
  EXPECT_EQ(zorbTaskFromWire(task).modelMode, models::TaskModelMode::imagegen);
}

}  // namespace
}  // namespace zorb::backend
