// TasksManager: the tasks state the reply's task card reaches: opening a
// task proposal asks the app to show the task screens and, 0.3 s later,
// to open the task editor filled in from the proposal. The scheduled-tasks
// screens replace this small manager with their own; it keeps only what a
// proposal needs, and remembers each proposal opened.
//
// Lives on the main loop; made with `make` (the delayed step holds it
// weakly). Never contacts the server.
//
//   auto tasks = TasksManager::make(timeline, services);
//   tasks->editTask.sink([](const std::optional<models::TaskWithSchedule>& t) { ... });
//   tasks->openTaskMessage(card);
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/markdown/task_message_card.h"
#include "app/models/task_with_schedule.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/ui/views/timeline.h"

namespace zorb::markdown {

struct MarkdownContentServices;

class TasksManager : public std::enable_shared_from_this<TasksManager> {
 public:
  static constexpr double kEditorDelay = 0.3;

  static std::shared_ptr<TasksManager> make(ui::Timeline& timeline,
                                            std::shared_ptr<const MarkdownContentServices> services);

  runtime::PassthroughSubject<std::optional<models::TaskWithSchedule>> editTask;
  runtime::PassthroughSubject<std::monostate> showTasks;
  // The device's time-zone identifier; "UTC" when unset.
  std::function<std::string()> timeZoneIdentifier;
  const std::vector<ZorbTaskMessageCard>& openedTaskMessages() const { return opened_; }

  // Records "task_message_new_opened", sends on `showTasks`, and 0.3 s later
  // sends the new task on `editTask`.
  void openTaskMessage(const ZorbTaskMessageCard& card);
  // The task the editor opens with for `card`.
  models::TaskWithSchedule newTask(const ZorbTaskMessageCard& card) const;

 private:
  TasksManager(ui::Timeline& timeline, std::shared_ptr<const MarkdownContentServices> services);

  ui::Timeline& timeline_;
  std::shared_ptr<const MarkdownContentServices> services_;
  std::vector<ZorbTaskMessageCard> opened_;
};

}  // namespace zorb::markdown
