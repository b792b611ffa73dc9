/*
 * Maps the two task enumerations to and from their raw texts, and the notification option to and
 * from a pair of push and email switches. An enumerator's value indexes its text table, and
 * parsing tries that lookup over the full option list until a text matches. Table, list and
 * enumeration therefore have to change together.
 */
#include "app/models/zorb_task.h"

namespace zorb::models {

namespace {

// Order follows the enumerators: `emailOnly` has value 1 and reads "email_only" from slot 1.
constexpr std::string_view kNotificationRaw[] = {"default", "email_only", "app_only", "off"};
constexpr std::string_view kModelModeRaw[] = {"base", "think", "plumbex", "imagegen"};

}  // namespace

std::string_view rawValue(TaskNotificationOption option) { return kNotificationRaw[static_cast<int>(option)]; }

std::optional<TaskNotificationOption> taskNotificationOptionFromRaw(std::string_view raw) {
  for (TaskNotificationOption o : allTaskNotificationOptions()) {
    if (rawValue(o) == raw) return o;
  }
  return std::nullopt;
}

const std::vector<TaskNotificationOption>& allTaskNotificationOptions() {
  static const std::vector<TaskNotificationOption> kAll = {
      TaskNotificationOption::default_, TaskNotificationOption::emailOnly, TaskNotificationOption::appOnly,
      TaskNotificationOption::off};
  return kAll;
}

bool includesPush(TaskNotificationOption option) {
  return option == TaskNotificationOption::default_ || option == TaskNotificationOption::appOnly;
}

bool includesEmail(TaskNotificationOption option) {
  return option == TaskNotificationOption::default_ || option == TaskNotificationOption::emailOnly;
}

TaskNotificationOption taskNotificationOption(bool push, bool email) {
  // Tested first, or the email test below would turn push plus email into `emailOnly`.
  if (push && email) return TaskNotificationOption::default_;
  if (email) return TaskNotificationOption::emailOnly;
  if (push) return TaskNotificationOption::appOnly;
  return TaskNotificationOption::off;
}

std::string_view rawValue(TaskModelMode mode) { return kModelModeRaw[static_cast<int>(mode)]; }

std::optional<TaskModelMode> taskModelModeFromRaw(std::string_view raw) {
  // An enumerator absent from the list could be written by `rawValue` but not parsed back.
  for (TaskModelMode m : allTaskModelModes()) {
    if (rawValue(m) == raw) return m;
  }
  return std::nullopt;
}

const std::vector<TaskModelMode>& allTaskModelModes() {
  static const std::vector<TaskModelMode> kAll = {TaskModelMode::base, TaskModelMode::think, TaskModelMode::plumbex,
                                                  TaskModelMode::imagegen};
  return kAll;
}

}  // namespace zorb::models
