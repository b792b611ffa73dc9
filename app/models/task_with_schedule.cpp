/*
 * Reads a task with its schedules from the wire and builds the create and update requests. The
 * update request embeds the create request and adds the ids.
 */
#include "app/models/task_with_schedule.h"

#include "zorb_api_v2/tasks.pb.h"

namespace zorb::models {

TaskWithSchedule TaskWithSchedule::fromProto(const zorb_api_v2::TaskWithSchedule& wire) {
  TaskWithSchedule t;
  t.task = ZorbTask::fromProto(wire.task());  // an absent task reads as the empty one
  for (const auto& s : wire.schedules()) t.schedules.push_back(TaskSchedule::fromProto(s));
  return t;
}

zorb_api_v2::CreateTaskRequest TaskWithSchedule::createTaskRequest() const {
  zorb_api_v2::CreateTaskRequest r;
  r.set_name(task.name);
  r.set_prompt(task.prompt);
  // Only the first schedule is sent; with none, the request's schedule stays unset.
  if (!schedules.empty()) *r.mutable_schedule() = schedules.front().createTaskScheduleRequest();
  // The casts pass the numbers on unchanged, so the model's enum values must equal the wire's.
  r.set_notification_method(static_cast<zorb_api_v2::NotificationUiOption>(task.notificationMethod));
  r.set_model_mode(static_cast<zorb_api_v2::ModelMode>(task.modelMode));
  return r;
}

zorb_api_v2::UpdateTaskRequest TaskWithSchedule::updateTaskRequest() const {
  zorb_api_v2::UpdateTaskRequest r;
  r.set_task_id(task.id);
  // Without a schedule the id is sent as empty text.
  r.set_schedule_id(schedules.empty() ? std::string() : schedules.front().id);
  *r.mutable_updated_task() = createTaskRequest();
  return r;
}

}  // namespace zorb::models
