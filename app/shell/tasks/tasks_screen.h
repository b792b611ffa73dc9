// The tasks screen: the sheet that lists the user's scheduled tasks in two
// tabs (Active, Archived) and opens the task editor.
//
// TasksContainerView is the only view other screens create: it loads the
// quota and both lists each time it comes into view, follows the manager's
// lists and editor signal, shows a spinner until the first active list
// arrives, the empty state when both lists are empty, else the tabs; and
// it presents the editor for a new task or for the task the manager sends.
// The smaller views are exposed for the gallery and the tests.
//
// Declarative nodes; built and run on the main loop. Actions run as tasks
// on the manager's loop and reload both lists when done.
//
//   Node sheet = TasksContainerView(mainViewModel.tasksManager, {.showNotificationsRequest = false});
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/shell/tasks/tasks_manager.h"
#include "platform/runtime/publisher.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::tasks {

struct TasksContainerOptions {
  bool showNotificationsRequest = false;
  // The session model's signal to show the notification-permission prompt.
  std::optional<runtime::Publisher<bool>> notificationsRequests;
  // The prompt laid centred over the screen while requested.
  std::function<ui::Node()> notificationsPrompt;
  // The editor sheet; the tests and the gallery may open it at once.
  bool startWithNewTask = false;
};

ui::Node TasksContainerView(std::shared_ptr<TasksManager> manager, TasksContainerOptions options = {});
ui::Node TasksEmptyStateView(ui::Binding<bool> showingNewTask);
ui::Node TasksListView(std::shared_ptr<TasksManager> manager, TaskList activeTasks, TaskList archivedTasks,
                       ui::Binding<bool> showingNewTask);
ui::Node TaskCardView(const models::TaskWithSchedule& task, std::function<void()> editTask);
ui::Node EmptyTabStateView(std::string title);

// The status a card shows at its trailing side: symbol (or asset) and text;
// none for an active task without a schedule.
struct TaskStatus {
  std::string image;
  bool isAsset = false;
  std::string text;
};
std::optional<TaskStatus> taskStatus(const models::TaskWithSchedule& task);

}  // namespace zorb::shell::tasks
