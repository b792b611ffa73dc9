/*
 * Converts scheduled tasks between the app's values and the tasks service's messages. Reading goes
 * from a task with its schedules down to the single records, and enum numbers are range-checked on
 * the way in. Writing nests the other way: an update wraps a create request, which wraps a
 * schedule request. Enums cross by number in both directions, so the app's cases must keep the
 * wire's order and values.
 */
#include "api/backend/conversions/task_conversion.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "zorb_api_v2/tasks.pb.h"

namespace zorb::backend {

namespace {

// The case at the wire value's position; the first case outside the range.
template <class E>
E caseAt(int value, int count) {
  // With count 4, the value 3 gives the case numbered 3, while 4 and -1 both give case 0. The
  // count must follow the enum: if it lags behind, new cases read as case 0.
  return value >= 0 && value < count ? static_cast<E>(value) : static_cast<E>(0);
}

// Clamps instead of truncating: 2^32 + 1 becomes 2147483647, where a bare cast would wrap it to 1.
std::int32_t narrowed(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

models::ZorbTask zorbTaskFromWire(const zorb_api_v2::Task& task) {
  models::ZorbTask t;
  t.id = task.task_id();
  t.name = task.name();
  t.prompt = task.prompt();
  t.isActive = task.is_active();
  t.notificationMethod = caseAt<models::TaskNotificationOption>(task.notification_method(), 4);
  t.modelMode = caseAt<models::TaskModelMode>(task.model_mode(), 4);
  return t;
}

models::TaskSchedule taskScheduleFromWire(const zorb_api_v2::TaskSchedule& schedule) {
  models::TaskSchedule s;
  s.id = schedule.schedule_id();
  s.taskCadence = caseAt<models::TaskCadence>(schedule.task_cadence(), 7);
  s.isEnabled = schedule.is_enabled();
  s.timeOfDay = schedule.time_of_day();
  // The day fields are optional; the checks keep an absent day apart from a day sent as 0.
  if (schedule.has_day_of_week()) s.dayOfWeek = schedule.day_of_week();
  if (schedule.has_day_of_month()) s.dayOfMonth = schedule.day_of_month();
  if (schedule.has_day_of_year()) s.dayOfYear = schedule.day_of_year();
  s.timezone = schedule.timezone();
  s.isCompleted = schedule.is_completed();
  return s;
}

models::TaskWithSchedule taskWithScheduleFromWire(const zorb_api_v2::TaskWithSchedule& task) {
  models::TaskWithSchedule t;
  t.task = zorbTaskFromWire(task.task());  // an absent task reads as the empty one
  // Appended in the reply's order, which matters because the request builders below use only the
  // front schedule.
  for (const auto& s : task.schedules()) t.schedules.push_back(taskScheduleFromWire(s));
  return t;
}

models::TaskUsage taskUsageFromWire(const zorb_api_v2::TaskUsage& usage) {
  // Filled by position, so the order must match the members of TaskUsage; a swap between members
  // of the same type would compile silently.
  return {usage.usage(),          usage.limit(),            usage.frequent_usage(),
          usage.frequent_limit(), usage.occasional_usage(), usage.occasional_limit()};
}

zorb_api_v2::CreateTaskScheduleRequest createTaskScheduleRequest(const models::TaskSchedule& schedule) {
  zorb_api_v2::CreateTaskScheduleRequest r;
  // Cast without a range check, unlike the reading side. The schedule's id and completed flag are
  // not part of this request.
  r.set_task_cadence(static_cast<zorb_api_v2::TaskCadence>(schedule.taskCadence));
  r.set_is_enabled(schedule.isEnabled);
  r.set_timezone(schedule.timezone);
  r.set_time_of_day(schedule.timeOfDay);
  if (schedule.dayOfWeek) r.set_day_of_week(narrowed(*schedule.dayOfWeek));
  if (schedule.dayOfMonth) r.set_day_of_month(narrowed(*schedule.dayOfMonth));
  if (schedule.dayOfYear) r.set_day_of_year(*schedule.dayOfYear);
  return r;
}

zorb_api_v2::CreateTaskRequest createTaskRequest(const models::TaskWithSchedule& task) {
  zorb_api_v2::CreateTaskRequest r;
  r.set_name(task.task.name);
  r.set_prompt(task.task.prompt);
  // Only the first schedule is sent; with none, the schedule field stays absent instead of holding
  // an empty message.
  if (!task.schedules.empty()) *r.mutable_schedule() = createTaskScheduleRequest(task.schedules.front());
  r.set_notification_method(static_cast<zorb_api_v2::NotificationUiOption>(task.task.notificationMethod));
  r.set_model_mode(static_cast<zorb_api_v2::ModelMode>(task.task.modelMode));
  return r;
}

zorb_api_v2::UpdateTaskRequest updateTaskRequest(const models::TaskWithSchedule& task) {
  zorb_api_v2::UpdateTaskRequest r;
  r.set_task_id(task.task.id);
  // Names the same front schedule whose contents createTaskRequest puts into the update, so id and
  // contents stay paired. A task without schedules sends an empty id.
  r.set_schedule_id(task.schedules.empty() ? std::string() : task.schedules.front().id);
  *r.mutable_updated_task() = createTaskRequest(task);
  return r;
}

}  // namespace zorb::backend
