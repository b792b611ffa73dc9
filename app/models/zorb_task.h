// ZorbTask: a scheduled task as the tasks screens show it: what it asks, how
// it notifies and which model mode answers. Its enumerations follow the
// tasks service's wire enumerations case by case.
//
// Plain value.
//
//   ZorbTask task = tasks.front().task;
//   if (task.notificationMethod == TaskNotificationOption::off) ...
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorb::models {

// How a task's results reach the user, in the wire enumeration's order.
enum class TaskNotificationOption { default_, emailOnly, appOnly, off };
// Which mode answers a task, in the wire enumeration's order.
enum class TaskModelMode { base, think, plumbex, imagegen };

// Raw texts: "default", "email_only", "app_only", "off".
std::string_view rawValue(TaskNotificationOption option);
std::optional<TaskNotificationOption> taskNotificationOptionFromRaw(std::string_view raw);
const std::vector<TaskNotificationOption>& allTaskNotificationOptions();
// Whether results arrive as push notifications (default, app only) and by
// e-mail (default, e-mail only).
bool includesPush(TaskNotificationOption option);
bool includesEmail(TaskNotificationOption option);
// The option for the editor's two switches: both on is default, neither off.
TaskNotificationOption taskNotificationOption(bool push, bool email);

// Raw texts: "base", "think", "plumbex", "imagegen".
std::string_view rawValue(TaskModelMode mode);
std::optional<TaskModelMode> taskModelModeFromRaw(std::string_view raw);
const std::vector<TaskModelMode>& allTaskModelModes();

struct ZorbTask {
  std::string id;
  std::string name;
  std::string prompt;
  bool isActive = false;
  TaskNotificationOption notificationMethod = TaskNotificationOption::default_;
  TaskModelMode modelMode = TaskModelMode::base;

  friend bool operator==(const ZorbTask&, const ZorbTask&) = default;
};

}  // namespace zorb::models
