// TasksManager: the app's one way to the server's scheduled tasks. It
// publishes the active and archived task lists and the user's task quota
// as loading states, carries the "open the tasks screen" and "open the
// editor with this task" signals, and runs the list, quota, create,
// update, pause/resume and archive calls through the backend. It keeps no
// cache: after a change the caller loads the lists again.
//
// Failures are written to the app log at the important level as a fixed
// text, ": " and the error, and swallowed, except for `createTask`, which
// also hands the error to its caller. A failed load leaves its list as it
// was. When loads of one list overlap, the one started last publishes;
// earlier replies arriving later are dropped.
//
// Lives on the main loop: its operations are started there and publish
// there. Made with `create` and held by the main view model; a reply
// arriving after the manager is gone is dropped, and so is the delayed
// editor signal of `openTaskMessage`.
//
//   auto tasks = TasksManager::create(dependencies);
//   tasks->tasks.sink([](const TasksState& s) { ... });
//   runtime::spawnDetached(loop, tasks->loadTasks());
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "api/backend/zorb_backend_protocol.h"
#include "app/models/task_usage.h"
#include "app/models/task_with_schedule.h"
#include "app/shell/tasks/loading_state.h"
#include "app/telemetry/log_level.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/main_loop.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task.h"

namespace zorb::shell::tasks {

using TaskList = std::vector<models::TaskWithSchedule>;
using TasksState = LoadingState<TaskList>;
using TaskUsageState = LoadingState<models::TaskUsage>;

// What the assistant proposes in a reply: the fields a pre-filled task
// takes (the proposal's day fields are not carried over).
struct TaskProposal {
  std::string name;
  std::string prompt;
  models::TaskCadence cadence = models::TaskCadence::once;
  std::string timeOfDay;
};

struct TasksManagerDependencies {
  runtime::MainLoop* loop = nullptr;
  // The session model's current backend; null while there is none (the
  // operation then does nothing, and a create fails).
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // The app log; the app-wide log when unset.
  std::function<void(std::string_view, telemetry::LogLevel)> log;
  // One analytics event without value, sent to every destination.
  std::function<void(const std::string& name)> event;
  // The device's time-zone identifier; "UTC" when unset.
  std::function<std::string()> timeZoneIdentifier;
  // Asks the session model to offer the notification-permission request
  // (forced) after a task was saved.
  std::function<void()> offerNotificationsRequest;
};

class TasksManager : public std::enable_shared_from_this<TasksManager> {
 public:
  static constexpr double kEditorDelaySeconds = 0.3;

  static std::shared_ptr<TasksManager> create(TasksManagerDependencies dependencies);
  virtual ~TasksManager() = default;
  TasksManager(const TasksManager&) = delete;
  TasksManager& operator=(const TasksManager&) = delete;

  runtime::CurrentValueSubject<TasksState> tasks{TasksState::loading()};
  runtime::CurrentValueSubject<TasksState> archivedTasks{TasksState::loading()};
  runtime::CurrentValueSubject<TaskUsageState> taskUsage{TaskUsageState::empty()};
  runtime::PassthroughSubject<std::optional<models::TaskWithSchedule>> editTask;
  runtime::PassthroughSubject<std::monostate> showTasks;

  runtime::Task<void> loadTasks();
  runtime::Task<void> loadArchivedTasks();
  runtime::Task<void> loadTaskUsage();
  // The only operation whose failure reaches the caller.
  runtime::Task<backend::CallOutcome<backend::Done>> createTask(models::TaskWithSchedule task);
  runtime::Task<void> updateTask(models::TaskWithSchedule task);
  // Pausing and resuming: the task with its first schedule switched to
  // `isActive`, sent as an update (a task without schedules unchanged).
  runtime::Task<void> setScheduleActive(models::TaskWithSchedule task, bool isActive);
  // `archived` true archives, false restores; passed to the backend as is.
  runtime::Task<void> archiveTask(std::string taskID, bool archived);

  // Records "task_message_new_opened", sends on `showTasks` at once and,
  // 0.3 s later on the main loop, the pre-filled task on `editTask`.
  virtual void openTaskMessage(const TaskProposal& proposal);
  // The task the editor opens with for a proposal: active, default
  // notifications, base mode, one enabled schedule in the device's zone.
  models::TaskWithSchedule newTask(const TaskProposal& proposal) const;

  // For the task screens: the loop their work runs on (null in static
  // renders), one analytics event, the notification-permission offer after
  // a save, and the device's time-zone identifier.
  runtime::MainLoop* loop() const { return deps_.loop; }
  void record(const std::string& event) const;
  void offerNotificationsRequest() const;
  std::string timeZoneIdentifier() const;

 protected:
  explicit TasksManager(TasksManagerDependencies dependencies);

 private:
  void log(const std::string& line) const;
  runtime::Task<void> loadList(bool archived);

  TasksManagerDependencies deps_;
  // Numbers of the latest load started per subject; a reply publishes only
  // while its number is still the latest.
  std::uint64_t tasksLoads_ = 0;
  std::uint64_t archivedLoads_ = 0;
  std::uint64_t usageLoads_ = 0;
};

}  // namespace zorb::shell::tasks
