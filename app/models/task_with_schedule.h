// TaskWithSchedule: a scheduled task with its schedules (the first is the one
// the tasks service runs).
//
// Plain value.
//
//   TaskWithSchedule edited = task;
//   edited.schedules.front().isEnabled = false;
#pragma once

#include <vector>

#include "app/models/task_schedule.h"
#include "app/models/zorb_task.h"

namespace zorb::models {

struct TaskWithSchedule {
  ZorbTask task;
  std::vector<TaskSchedule> schedules;

  friend bool operator==(const TaskWithSchedule&, const TaskWithSchedule&) = default;
};

}  // namespace zorb::models
