/*
 * Turns a task proposal into two signals: `openTaskMessage` remembers the card, logs an event,
 * sends on `showTasks` and posts the later send on `editTask`. `newTask` fills in the task and
 * changes no state. The timeline is held by reference, so it must outlive the manager.
 */
#include "app/markdown/content/main_screen_reading.h"
#include "app/markdown/content/task_card_tasks_manager.h"

#include "app/markdown/content/markdown_content_services.h"

namespace zorb::markdown {

std::shared_ptr<TasksManager> TasksManager::make(ui::Timeline& timeline,
                                                 std::shared_ptr<const MarkdownContentServices> services) {
  // `make_shared` cannot reach the private constructor. The shared pointer made here is what
  // `weak_from_this` relies on later.
  return std::shared_ptr<TasksManager>(new TasksManager(timeline, std::move(services)));
}

TasksManager::TasksManager(ui::Timeline& timeline, std::shared_ptr<const MarkdownContentServices> services)
    : timeline_(timeline), services_(std::move(services)) {}

models::TaskWithSchedule TasksManager::newTask(const ZorbTaskMessageCard& card) const {
  models::TaskWithSchedule task;
  task.task.name = card.name;
  task.task.prompt = card.prompt;
  task.task.isActive = true;
  task.task.notificationMethod = models::TaskNotificationOption::default_;
  task.task.modelMode = models::TaskModelMode::base;
  models::TaskSchedule schedule;
  schedule.taskCadence = card.cadence;
  schedule.isEnabled = true;
  schedule.timeOfDay = card.timeOfDay;
  // "UTC" covers an unset callback; an empty name returned by a set one is used as it is.
  schedule.timezone = timeZoneIdentifier ? timeZoneIdentifier() : "UTC";
  schedule.isCompleted = false;
  task.schedules.push_back(std::move(schedule));
  return task;
}

void TasksManager::openTaskMessage(const ZorbTaskMessageCard& card) {
  opened_.push_back(card);
  if (services_) services_->event("task_message_new_opened", {}, telemetry::allTrackers());
  showTasks.send(std::monostate{});
  std::weak_ptr<TasksManager> weak = weak_from_this();
  // Built before the wait, so the task carries the time zone of the moment of opening. Each
  // opening posts its own step, so two quick ones send two tasks.
  models::TaskWithSchedule task = newTask(card);
  timeline_.post(kEditorDelay, [weak, task] {
    if (auto self = weak.lock()) self->editTask.send(task);
  });
}

}  // namespace zorb::markdown
