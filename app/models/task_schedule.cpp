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

constexpr std::string_view kCadenceRaw[] = {"once", "daily", "weekly", "weekday", "monthly", "annually", "instant"};
constexpr std::string_view kCadenceNames[] = {"Once", "Daily", "Weekly", "Weekdays", "Monthly", "Annually", "Instant"};

}  // namespace

std::string_view rawValue(TaskCadence cadence) { return kCadenceRaw[static_cast<int>(cadence)]; }

std::string_view displayName(TaskCadence cadence) { return kCadenceNames[static_cast<int>(cadence)]; }

std::optional<TaskCadence> taskCadenceFromRaw(std::string_view raw) {
  for (TaskCadence c : allTaskCadences()) {
    if (rawValue(c) == raw) return c;
  }
  return std::nullopt;
}

const std::vector<TaskCadence>& allTaskCadences() {
  static const std::vector<TaskCadence> kAll = {TaskCadence::once,        TaskCadence::onceDaily,
                                                TaskCadence::onceWeekly,  TaskCadence::onceWeekday,
                                                TaskCadence::onceMonthly, TaskCadence::onceAnnually,
                                                TaskCadence::onceInstant};
  return kAll;
}

std::string TaskSchedule::scheduleDescription() const {
  std::string line(displayName(taskCadence));
  line += ' ';
  if (!timeOfDay.empty()) line += "at " + timeOfDay;
  return line;
}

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
