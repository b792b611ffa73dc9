// Scheduled tasks between the app's values and the tasks service's wire
// messages: the tasks, their schedules and usage as read, and the create and
// update requests as sent.
//
// Pure functions; any thread.
//
//   models::TaskWithSchedule task = taskWithScheduleFromWire(reply.tasks(0));
//   client.updateTask(updateTaskRequest(task), headers);
#pragma once

#include "app/models/task_schedule.h"
#include "app/models/task_usage.h"
#include "app/models/task_with_schedule.h"
#include "app/models/zorb_task.h"

namespace zorb_api_v2 {
class CreateTaskRequest;
class CreateTaskScheduleRequest;
class Task;
class TaskSchedule;
class TaskUsage;
class TaskWithSchedule;
class UpdateTaskRequest;
}  // namespace zorb_api_v2

namespace zorb::backend {

// A notification or model mode outside the known cases reads as the first
// case (default, base).
models::ZorbTask zorbTaskFromWire(const zorb_api_v2::Task& task);
// A cadence outside the known cases reads as once; absent days stay none;
// the wire's next run and end date are not kept.
models::TaskSchedule taskScheduleFromWire(const zorb_api_v2::TaskSchedule& schedule);
// An absent task reads as an empty one (empty texts, inactive, default,
// base); the schedules keep their order.
models::TaskWithSchedule taskWithScheduleFromWire(const zorb_api_v2::TaskWithSchedule& task);
models::TaskUsage taskUsageFromWire(const zorb_api_v2::TaskUsage& usage);

// The schedule as a new task's schedule: cadence, switch, zone, time and the
// days that are set; the id and completion flag are never sent. The days
// must fit in 32 bits (the task editor makes no others); larger ones are
// clamped.
zorb_api_v2::CreateTaskScheduleRequest createTaskScheduleRequest(const models::TaskSchedule& schedule);
// Name, prompt, notification and model mode, and the first schedule when
// there is one; every other field at its default.
zorb_api_v2::CreateTaskRequest createTaskRequest(const models::TaskWithSchedule& task);
// The task's id, the first schedule's id (empty without one) and the create
// request of the same task.
zorb_api_v2::UpdateTaskRequest updateTaskRequest(const models::TaskWithSchedule& task);

}  // namespace zorb::backend
