// TaskWithSchedule: a scheduled task with its schedules (the first is the one
// the tasks service runs), and the requests that create or update it.
//
// Plain value.
//
//   auto tasks = wire.tasks() | ... TaskWithSchedule::fromProto(each);
//   client.updateTask(task.updateTaskRequest(), headers);
#pragma once

#include <vector>

#include "app/models/task_schedule.h"
#include "app/models/zorb_task.h"

namespace zorb_api_v2 {
class CreateTaskRequest;
class TaskWithSchedule;
class UpdateTaskRequest;
}  // namespace zorb_api_v2

namespace zorb::models {

struct TaskWithSchedule {
  ZorbTask task;
  std::vector<TaskSchedule> schedules;

  // An absent task reads as an empty one (empty texts, inactive, default,
  // base); the schedules keep their order.
  static TaskWithSchedule fromProto(const zorb_api_v2::TaskWithSchedule& wire);

  // Name, prompt, notification and model mode, and the first schedule when
  // there is one; every other field at its default.
  zorb_api_v2::CreateTaskRequest createTaskRequest() const;
  // The task's id, the first schedule's id (empty without one) and the
  // create request of the same task.
  zorb_api_v2::UpdateTaskRequest updateTaskRequest() const;

  friend bool operator==(const TaskWithSchedule&, const TaskWithSchedule&) = default;
};

}  // namespace zorb::models
