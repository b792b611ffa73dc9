/*
 * Runs the task operations as coroutines against whichever backend the dependencies supply at that
 * moment, and publishes the results of loads through the subjects. Each operation that waits takes
 * a weak pointer and the backend first, suspends on the call, then locks the pointer again before
 * touching the manager, so a pending request never keeps the manager alive. Loads also take a
 * number from a per-subject counter before waiting and compare it afterwards. Changes publish
 * nothing themselves: the new state reaches the subjects only when a caller starts a load.
 */
#include "app/shell/tasks/tasks_manager.h"

#include "api/backend/backend_error.h"
#include "app/telemetry/app_log.h"
#include "platform/runtime/check.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::shell::tasks {

namespace {

using telemetry::LogLevel;

// Turns the fractional seconds of the constant into whole milliseconds: 0.3 * 1000 gives 300 ms.
// The cast truncates, so any part below one millisecond is dropped.
std::chrono::milliseconds editorDelay() {
  return std::chrono::milliseconds(static_cast<int>(TasksManager::kEditorDelaySeconds * 1000));
}

}  // namespace

// The constructor is protected, which rules out std::make_shared here. Shared ownership is
// required, not a convenience: without it weak_from_this() yields an empty pointer and every reply
// would be discarded as if the manager were gone.
std::shared_ptr<TasksManager> TasksManager::create(TasksManagerDependencies dependencies) {
  return std::shared_ptr<TasksManager>(new TasksManager(std::move(dependencies)));
}

TasksManager::TasksManager(TasksManagerDependencies dependencies) : deps_(std::move(dependencies)) {}

void TasksManager::log(const std::string& line) const {
  if (deps_.log) {
    deps_.log(line, LogLevel::important);
  } else {
    telemetry::logMessage(line, LogLevel::important);
  }
}

runtime::Task<void> TasksManager::loadList(bool archived) {
  std::weak_ptr<TasksManager> weak = weak_from_this();
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  if (!backend) co_return;
  // Counted only once a backend is known, so a load that cannot start does not invalidate one
  // already waiting. If loads 1 and 2 overlap, the counter stands at 2 and the reply to load 1
  // fails the comparison below. The two lists count separately, so neither load cancels the other.
  const std::uint64_t number = archived ? ++archivedLoads_ : ++tasksLoads_;
  // Placeholder only: both branches overwrite it before it is read.
  backend::CallOutcome<TaskList> reply = backend::BackendError(std::string());
  if (archived) {
    reply = co_await backend->tasks().getInactiveUserTasks();
  } else {
    reply = co_await backend->tasks().getUserTasks();
  }
  auto self = weak.lock();
  if (!self) co_return;
  // Checked before the number, so the failure of an overtaken load is still logged.
  if (!reply) {
    self->log("Occurred error while loading tasks: " + backend::readableDescription(reply.error()));
    co_return;
  }
  if (number != (archived ? self->archivedLoads_ : self->tasksLoads_)) co_return;  // a later load is under way
  (archived ? self->archivedTasks : self->tasks).send(TasksState::loaded(std::move(reply.value())));
}

runtime::Task<void> TasksManager::loadTasks() {
  ZORB_ASSERT_UI_THREAD();
  return loadList(false);
}

runtime::Task<void> TasksManager::loadArchivedTasks() {
  ZORB_ASSERT_UI_THREAD();
  return loadList(true);
}

runtime::Task<void> TasksManager::loadTaskUsage() {
  ZORB_ASSERT_UI_THREAD();
  std::weak_ptr<TasksManager> weak = weak_from_this();
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  if (!backend) co_return;
  const std::uint64_t number = ++usageLoads_;
  auto reply = co_await backend->tasks().getTaskUsage();
  auto self = weak.lock();
  if (!self) co_return;
  if (!reply) {
    self->log("Occurred error while loading task usage: " + backend::readableDescription(reply.error()));
    co_return;
  }
  if (number != self->usageLoads_) co_return;
  self->taskUsage.send(TaskUsageState::loaded(reply.value()));
}

runtime::Task<backend::CallOutcome<backend::Done>> TasksManager::createTask(models::TaskWithSchedule task) {
  ZORB_ASSERT_UI_THREAD();
  std::weak_ptr<TasksManager> weak = weak_from_this();
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  if (!backend) co_return backend::BackendError(std::string("Not signed in"));
  // The local shared pointer keeps the backend alive across the wait, even if the session switches
  // to another one meanwhile.
  auto reply = co_await backend->tasks().createTask(std::move(task));
  if (!reply) {
    if (auto self = weak.lock()) {
      self->log("Occurred error while creating task: " + backend::readableDescription(reply.error()));
    }
  }
  // Returned even when the manager is gone by now; only the log line depends on it.
  co_return reply;
}

runtime::Task<void> TasksManager::updateTask(models::TaskWithSchedule task) {
  ZORB_ASSERT_UI_THREAD();
  std::weak_ptr<TasksManager> weak = weak_from_this();
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  if (!backend) co_return;
  auto reply = co_await backend->tasks().updateTask(std::move(task));
  if (auto self = weak.lock(); self && !reply) {
    self->log("Occurred error while updating task: " + backend::readableDescription(reply.error()));
  }
}

runtime::Task<void> TasksManager::setScheduleActive(models::TaskWithSchedule task, bool isActive) {
  ZORB_ASSERT_UI_THREAD();
  std::weak_ptr<TasksManager> weak = weak_from_this();
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  if (!backend) co_return;
  // `task` is this coroutine's own copy, so the flag changes only in what is sent, and the
  // published lists keep the old value until they are loaded again.
  if (!task.schedules.empty()) task.schedules.front().isEnabled = isActive;
  auto reply = co_await backend->tasks().updateTask(std::move(task));
  if (auto self = weak.lock(); self && !reply) {
    self->log("Occurred error while setting task schedule active: " + backend::readableDescription(reply.error()));
  }
}

runtime::Task<void> TasksManager::archiveTask(std::string taskID, bool archived) {
  ZORB_ASSERT_UI_THREAD();
  std::weak_ptr<TasksManager> weak = weak_from_this();
  auto backend = deps_.backend ? deps_.backend() : nullptr;
  if (!backend) co_return;
  auto reply = co_await backend->tasks().archiveTask(std::move(taskID), archived);
  if (auto self = weak.lock(); self && !reply) {
    self->log("Occurred error while archiving task: " + backend::readableDescription(reply.error()));
  }
}

void TasksManager::record(const std::string& event) const {
  ZORB_ASSERT_UI_THREAD();
  if (deps_.event) deps_.event(event);
}

void TasksManager::offerNotificationsRequest() const {
  ZORB_ASSERT_UI_THREAD();
  if (deps_.offerNotificationsRequest) deps_.offerNotificationsRequest();
}

std::string TasksManager::timeZoneIdentifier() const {
  return deps_.timeZoneIdentifier ? deps_.timeZoneIdentifier() : "UTC";
}

models::TaskWithSchedule TasksManager::newTask(const TaskProposal& proposal) const {
  ZORB_ASSERT_UI_THREAD();
  models::TaskWithSchedule task;
  task.task.name = proposal.name;
  task.task.prompt = proposal.prompt;
  task.task.isActive = true;
  models::TaskSchedule schedule;
  schedule.taskCadence = proposal.cadence;
  schedule.isEnabled = true;
  schedule.timeOfDay = proposal.timeOfDay;
  schedule.timezone = timeZoneIdentifier();
  task.schedules.push_back(std::move(schedule));
  return task;
}

void TasksManager::openTaskMessage(const TaskProposal& proposal) {
  ZORB_ASSERT_UI_THREAD();
  record("task_message_new_opened");
  // Sent ahead of the editor signal because the tasks screen has to be up and subscribed to
  // `editTask` before a task sent there can open its editor.
  showTasks.send(std::monostate{});
  if (!deps_.loop) return;
  std::weak_ptr<TasksManager> weak = weak_from_this();
  // The task is built now and captured by value, since the proposal is only a reference and may
  // not outlive the delay.
  deps_.loop->asyncAfter(editorDelay(), [weak, task = newTask(proposal)] {
    if (auto self = weak.lock()) self->editTask.send(task);
  });
}

}  // namespace zorb::shell::tasks
