// TaskProcedures: the backend's scheduled-task procedures: creating,
// changing, archiving and listing the user's tasks, and their usage.
//
// Every operation sends a copy of the session headers with a fresh
// "x-orda-request-id" and runs through the tracked call; failures come back
// as `CallOutcome` values.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive.
//
//   CallOutcome<std::vector<models::TaskWithSchedule>> tasks = co_await backend->tasks().getUserTasks();
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/backend/call_outcome.h"
#include "app/models/task_usage.h"
#include "app/models/task_with_schedule.h"
#include "platform/runtime/task.h"

namespace zorb_api_v2 {
class ZorbTasksClientInterface;
}  // namespace zorb_api_v2

namespace zorb::backend {

class BackendChannel;

class TaskProcedures {
 public:
  explicit TaskProcedures(std::shared_ptr<BackendChannel> channel);

  runtime::Task<CallOutcome<Done>> createTask(models::TaskWithSchedule task);
  runtime::Task<CallOutcome<Done>> updateTask(models::TaskWithSchedule task);
  // With `archive` false the task comes back.
  runtime::Task<CallOutcome<Done>> archiveTask(std::string taskID, bool archive);
  runtime::Task<CallOutcome<std::vector<models::TaskWithSchedule>>> getUserTasks();
  runtime::Task<CallOutcome<std::vector<models::TaskWithSchedule>>> getInactiveUserTasks();
  runtime::Task<CallOutcome<models::TaskUsage>> getTaskUsage();

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<zorb_api_v2::ZorbTasksClientInterface> tasks_;
};

}  // namespace zorb::backend
