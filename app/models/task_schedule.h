// TaskSchedule: when a scheduled task runs: its cadence, the time of day and,
// by cadence, the day of the week, month or year, in a named time zone.
//
// Plain value; the wire's next run and end date are not kept, and the id and
// completion flag are never sent back.
//
//   std::string line = schedule.scheduleDescription();  // "Daily at 9:00"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::models {

// In the wire enumeration's order.
enum class TaskCadence { once, onceDaily, onceWeekly, onceWeekday, onceMonthly, onceAnnually, onceInstant };

// The cadence's raw text ("once", "daily", "weekly", "weekday", "monthly",
// "annually", "instant") and its display name ("Once", "Daily", "Weekly",
// "Weekdays", "Monthly", "Annually", "Instant").
std::string_view rawValue(TaskCadence cadence);
std::string_view displayName(TaskCadence cadence);
// The case whose raw text is exactly `raw`; none for any other text.
std::optional<TaskCadence> taskCadenceFromRaw(std::string_view raw);
// Every cadence in case order.
const std::vector<TaskCadence>& allTaskCadences();

struct TaskSchedule {
  std::string id;
  TaskCadence taskCadence = TaskCadence::once;
  bool isEnabled = false;
  std::string timeOfDay;                 // "H:mm"
  std::optional<std::int64_t> dayOfWeek;
  std::optional<std::int64_t> dayOfMonth;
  std::optional<std::string> dayOfYear;  // "yyyy-MM-dd"
  std::string timezone;
  bool isCompleted = false;

  // The task card's line: the display name, a blank, and "at " with the
  // time when there is one ("Daily at 9:00", "Weekdays ").
  std::string scheduleDescription() const;

  friend bool operator==(const TaskSchedule&, const TaskSchedule&) = default;
};

}  // namespace zorb::models
