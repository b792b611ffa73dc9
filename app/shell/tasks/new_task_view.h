// NewTaskView: the task editor sheet: a header (Cancel, the title "New
// Task" or "Edit Task", Save) over a grouped form with the quota banner,
// the title, the schedule (frequency and the rows it needs), the
// instructions, the notification switches and the quota line. Save creates
// or updates the task through the manager, reloads the list, records
// "task_saved", offers the notification-permission request and closes. A
// create the server refuses keeps the sheet open with every entry and shows
// the server's reason (the quota message when the quota is used up).
//
// Declarative node; built and run on the main loop. Closes through the
// environment's dismiss action.
//
//   Node editor = NewTaskView(manager, std::nullopt);   // a new task
#pragma once

#include <memory>
#include <optional>

#include "app/shell/tasks/new_task_editor.h"
#include "app/shell/tasks/tasks_manager.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::tasks {

// `now` fixes the editor's initial time and date (the device's by default).
ui::Node NewTaskView(std::shared_ptr<TasksManager> manager, std::optional<models::TaskWithSchedule> task,
                     std::optional<NewTaskEditor::Now> now = std::nullopt);

}  // namespace zorb::shell::tasks
