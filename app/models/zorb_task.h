// ZorbTask: a scheduled task as the tasks screens show it: what it asks, how
// it notifies and which model mode answers. Read from the tasks service's
// wire record; its enumerations follow the wire enumerations case by case.
//
// Plain value.
//
//   ZorbTask task = ZorbTask::fromProto(wire.task());
//   if (task.notificationMethod == TaskNotificationOption::off) ...
#pragma once

#include <string>

namespace zorb_api_v2 {
class Task;
}  // namespace zorb_api_v2

namespace zorb::models {

// How a task's results reach the user, in the wire enumeration's order.
enum class TaskNotificationOption { default_, emailOnly, appOnly, off };
// Which mode answers a task, in the wire enumeration's order.
enum class TaskModelMode { base, think, plumbex, imagegen };

struct ZorbTask {
  std::string id;
  std::string name;
  std::string prompt;
  bool isActive = false;
  TaskNotificationOption notificationMethod = TaskNotificationOption::default_;
  TaskModelMode modelMode = TaskModelMode::base;

  // A value outside the known cases reads as the first case (default, base).
  static ZorbTask fromProto(const zorb_api_v2::Task& task);

  friend bool operator==(const ZorbTask&, const ZorbTask&) = default;
};

}  // namespace zorb::models
