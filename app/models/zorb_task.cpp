#include "app/models/zorb_task.h"

#include "zorb_api_v2/tasks.pb.h"

namespace zorb::models {

namespace {

// The case at the wire value's position; the first case outside the range.
template <class E>
E caseAt(int value, int count) {
  return value >= 0 && value < count ? static_cast<E>(value) : static_cast<E>(0);
}

}  // namespace

ZorbTask ZorbTask::fromProto(const zorb_api_v2::Task& task) {
  ZorbTask t;
  t.id = task.task_id();
  t.name = task.name();
  t.prompt = task.prompt();
  t.isActive = task.is_active();
  t.notificationMethod = caseAt<TaskNotificationOption>(task.notification_method(), 4);
  t.modelMode = caseAt<TaskModelMode>(task.model_mode(), 4);
  return t;
}

}  // namespace zorb::models
