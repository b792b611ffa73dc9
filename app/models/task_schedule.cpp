/*
 * Gives each cadence its raw text and display name from two tables, finds a cadence by its raw
 * text, and builds the schedule's one-line description from the display name.
 */
#include "app/models/task_schedule.h"

namespace zorb::models {

namespace {

// Both tables are indexed by the enum's integer value, so they must follow its order: onceWeekday
// is 3, which gives "weekday" and "Weekdays".
constexpr std::string_view kCadenceRaw[] = {"once", "daily", "weekly", "weekday", "monthly", "annually", "instant"};
constexpr std::string_view kCadenceNames[] = {"Once", "Daily", "Weekly", "Weekdays", "Monthly", "Annually", "Instant"};

}  // namespace

std::string_view rawValue(TaskCadence cadence) { return kCadenceRaw[static_cast<int>(cadence)]; }

std::string_view displayName(TaskCadence cadence) { return kCadenceNames[static_cast<int>(cadence)]; }

// The match is case-sensitive: "daily" is found, "Daily" is not.
std::optional<TaskCadence> taskCadenceFromRaw(std::string_view raw) {
  for (TaskCadence c : allTaskCadences()) {
    if (rawValue(c) == raw) return c;
  }
  return std::nullopt;
}

const std::vector<TaskCadence>& allTaskCadences() {
  // A cadence left out of this list could not be found by taskCadenceFromRaw.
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

}  // namespace zorb::models
