// A task's schedule for the task tests: enabled, at 7:30 in Paris, and
// marked completed, a field no request sends.
#pragma once

#include <string>
#include <utility>

#include "app/models/task_with_schedule.h"

namespace zorb::models::testing {

inline TaskSchedule schedule(std::string id, TaskCadence cadence) {
  TaskSchedule s;
  s.id = std::move(id);
  s.taskCadence = cadence;
  s.isEnabled = true;
  s.timeOfDay = "7:30";
  s.timezone = "Europe/Paris";
  s.isCompleted = true;
  return s;
}

}  // namespace zorb::models::testing
