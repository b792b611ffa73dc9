#include "app/models/task_schedule.h"

#include <algorithm>
#include <limits>

#include "zorb_api_v2/tasks.pb.h"

namespace zorb::models {

namespace {

std::int32_t narrowed(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                            std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

TaskSchedule TaskSchedule::fromProto(const zorb_api_v2::TaskSchedule& schedule) {
  TaskSchedule s;
  s.id = schedule.schedule_id();
  const int cadence = schedule.task_cadence();
  s.taskCadence = cadence >= 0 && cadence <= 6 ? static_cast<TaskCadence>(cadence) : TaskCadence::once;
  s.isEnabled = schedule.is_enabled();
  s.timeOfDay = schedule.time_of_day();
  if (schedule.has_day_of_week()) s.dayOfWeek = schedule.day_of_week();
  if (schedule.has_day_of_month()) s.dayOfMonth = schedule.day_of_month();
  if (schedule.has_day_of_year()) s.dayOfYear = schedule.day_of_year();
  s.timezone = schedule.timezone();
  s.isCompleted = schedule.is_completed();
  return s;
}

zorb_api_v2::CreateTaskScheduleRequest TaskSchedule::createTaskScheduleRequest() const {
  zorb_api_v2::CreateTaskScheduleRequest r;
  r.set_task_cadence(static_cast<zorb_api_v2::TaskCadence>(taskCadence));
  r.set_is_enabled(isEnabled);
  r.set_timezone(timezone);
  r.set_time_of_day(timeOfDay);
  if (dayOfWeek) r.set_day_of_week(narrowed(*dayOfWeek));
  if (dayOfMonth) r.set_day_of_month(narrowed(*dayOfMonth));
  if (dayOfYear) r.set_day_of_year(*dayOfYear);
  return r;
}

}  // namespace zorb::models
