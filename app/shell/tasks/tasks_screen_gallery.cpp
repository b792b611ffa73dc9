/*
 * Builds the tasks screen and the task editor from hand-filled managers. sample() and usage() make
 * the values, seeded() publishes them on a new manager, and the table and the four screen
 * functions pass that manager to the view. The table holds callables, so a view and its manager
 * are made when an entry's content is called, not when the table is.
 */
#include "app/shell/tasks/tasks_screen_gallery.h"

#include "app/shell/tasks/new_task_view.h"
#include "app/shell/tasks/tasks_screen.h"

namespace zorb::shell::tasks {

namespace {

using models::TaskCadence;
using models::TaskWithSchedule;

// One fixed moment given to each editor here, so that the gallery does not hand it the real clock.
const NewTaskEditor::Now kNow{{9, 5}, {2025, 3, 7}};

// Makes a task with exactly one schedule. Just the day field that belongs to the cadence is set:
// onceWeekly fills dayOfWeek, onceMonthly dayOfMonth, once and onceAnnually dayOfYear, and
// onceDaily none of them.
TaskWithSchedule sample(std::string id, std::string name, TaskCadence cadence, std::string time, bool active = true,
                        bool enabled = true, bool completed = false) {
  TaskWithSchedule t;
  t.task.id = std::move(id);
  t.task.name = std::move(name);
  t.task.prompt = "Summarise the overnight news in five bullet points.";
  t.task.isActive = active;
  models::TaskSchedule s;
  // Reads the id from the task because the parameter was moved from above; "t2" gives "s-t2".
  s.id = "s-" + t.task.id;
  s.taskCadence = cadence;
  s.isEnabled = enabled;
  s.isCompleted = completed;
  s.timeOfDay = std::move(time);
  s.timezone = "Europe/Paris";
  if (cadence == TaskCadence::onceWeekly) s.dayOfWeek = 3;
  if (cadence == TaskCadence::onceMonthly) s.dayOfMonth = 15;
  if (cadence == TaskCadence::once || cadence == TaskCadence::onceAnnually) s.dayOfYear = "2025-12-24";
  t.schedules = {s};
  return t;
}

// Both limits are 5 and the arguments are the amounts used: usage(2, 1) leaves three frequent and
// four occasional tasks.
models::TaskUsage usage(std::int64_t frequent, std::int64_t occasional) {
  models::TaskUsage u;
  u.frequentUsage = frequent;
  u.frequentLimit = 5;
  u.occasionalUsage = occasional;
  u.occasionalLimit = 5;
  return u;
}

// No active list means that neither list is sent, and archived is then ignored; this gives the
// loading state. An empty TaskList is different: it is sent as loaded with nothing in it.
std::shared_ptr<TasksManager> seeded(std::optional<TaskList> active, TaskList archived = {},
                                     std::optional<models::TaskUsage> quota = std::nullopt) {
  auto m = TasksManager::create({});
  if (active) {
    m->tasks.send(TasksState::loaded(*active));
    m->archivedTasks.send(TasksState::loaded(std::move(archived)));
  }
  if (quota) m->taskUsage.send(TaskUsageState::loaded(*quota));
  return m;
}

TaskList sampleList() {
  // sample() always adds a schedule, so it is cleared below to get an active task without one, the
  // case in which a card has no status.
  TaskWithSchedule bare = sample("t5", "Ideas inbox", TaskCadence::once, "");
  bare.schedules.clear();
  return {sample("t1", "Morning news", TaskCadence::onceDaily, "7:30"),
          sample("t2", "Gym plan", TaskCadence::onceWeekly, "18:00", true, false),
          sample("t3", "Rent reminder", TaskCadence::onceMonthly, "9:00"),
          sample("t4", "Flight check-in", TaskCadence::once, "6:15", true, true, true), bare};
}

}  // namespace

const std::vector<TasksGalleryState>& tasksGalleryStates() {
  static const std::vector<TasksGalleryState> kStates = {
      {"loading", [] { return TasksContainerView(seeded(std::nullopt)); }},
      {"empty", [] { return tasksEmptyGalleryScreen(); }},
      {"list", [] { return tasksListGalleryScreen(); }},
      {"archived-only",
       [] { return TasksContainerView(seeded(TaskList{}, {sample("a1", "Old digest", TaskCadence::onceDaily, "8:00", false)})); }},
      {"editor-new", [] { return taskEditorGalleryScreen(); }},
      {"editor-limit", [] { return taskEditorLimitGalleryScreen(); }},
      {"editor-weekly",
       [] { return NewTaskView(seeded(TaskList{}, {}, usage(2, 1)), sample("t2", "Gym plan", TaskCadence::onceWeekly, "18:00"), kNow); }},
      {"editor-monthly",
       [] { return NewTaskView(seeded(TaskList{}, {}, usage(2, 1)), sample("t3", "Rent reminder", TaskCadence::onceMonthly, "9:00"), kNow); }},
      {"editor-once",
       [] { return NewTaskView(seeded(TaskList{}, {}, usage(2, 1)), sample("t4", "Flight check-in", TaskCadence::once, "6:15"), kNow); }},
  };
  return kStates;
}

ui::Node tasksListGalleryScreen() {
  return TasksContainerView(seeded(sampleList(), {sample("a1", "Old digest", TaskCadence::onceDaily, "8:00", false)}));
}

ui::Node tasksEmptyGalleryScreen() { return TasksContainerView(seeded(TaskList{})); }

ui::Node taskEditorGalleryScreen() { return NewTaskView(seeded(TaskList{}, {}, usage(3, 1)), std::nullopt, kNow); }

// Five frequent tasks used out of five, so the frequent quota is full; the plain new-task editor
// has used three.
ui::Node taskEditorLimitGalleryScreen() { return NewTaskView(seeded(TaskList{}, {}, usage(5, 1)), std::nullopt, kNow); }

}  // namespace zorb::shell::tasks
