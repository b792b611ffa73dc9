// The scheduled-task procedures.
#include "api/backend/procedures/task_procedures.h"

#include "api/backend/backend_channel.h"
#include "api/backend/conversions/task_conversion.h"
#include "api/backend/procedures/call_conversion.h"
#include "google/protobuf/empty.pb.h"
#include "zorb_api_v2/tasks.pb.h"
#include "zorb_api_v2/zorb_tasks_service.zorb.h"

namespace zorb::backend {

using google::protobuf::Empty;

namespace {

CallOutcome<Done> acknowledged(const auto&) { return ok(Done{}); }

template <class Reply>
CallOutcome<std::vector<models::TaskWithSchedule>> tasksOf(const Reply& reply) {
  std::vector<models::TaskWithSchedule> tasks;
  for (const auto& t : reply.tasks()) tasks.push_back(taskWithScheduleFromWire(t));
  return ok(std::move(tasks));
}

}  // namespace

TaskProcedures::TaskProcedures(std::shared_ptr<BackendChannel> channel)
    : channel_(std::move(channel)), tasks_(std::make_shared<zorb_api_v2::ZorbTasksClient>(channel_->protocolClient())) {}

runtime::Task<CallOutcome<Done>> TaskProcedures::createTask(models::TaskWithSchedule task) {
  auto client = tasks_;
  return channel_->tracked<Done>("create_task", [client, task](const rpc::Headers& h) {
    return convertCall<Done>(client->createTask(createTaskRequest(task), h), acknowledged<zorb_api_v2::TaskWithSchedule>);
  });
}

runtime::Task<CallOutcome<Done>> TaskProcedures::updateTask(models::TaskWithSchedule task) {
  auto client = tasks_;
  return channel_->tracked<Done>("update_task", [client, task](const rpc::Headers& h) {
    return convertCall<Done>(client->updateTask(updateTaskRequest(task), h), acknowledged<zorb_api_v2::TaskWithSchedule>);
  });
}

runtime::Task<CallOutcome<Done>> TaskProcedures::archiveTask(std::string taskID, bool archive) {
  auto client = tasks_;
  return channel_->tracked<Done>("archive_task", [client, taskID, archive](const rpc::Headers& h) {
    zorb_api_v2::ArchiveTaskRequest request;
    request.set_task_id(taskID);
    request.set_is_enabled(!archive);
    return convertCall<Done>(client->archiveTask(request, h), acknowledged<Empty>);
  });
}

runtime::Task<CallOutcome<std::vector<models::TaskWithSchedule>>> TaskProcedures::getUserTasks() {
  auto client = tasks_;
  using Tasks = std::vector<models::TaskWithSchedule>;
  return channel_->tracked<Tasks>("get_user_tasks", [client](const rpc::Headers& h) {
    // Unread results, unread counts and usage in the reply are not used.
    return convertCall<Tasks>(client->getUserTasks(zorb_api_v2::GetUserTasksRequest(), h),
                              tasksOf<zorb_api_v2::UserTasksWithUnreadResults>);
  });
}

runtime::Task<CallOutcome<std::vector<models::TaskWithSchedule>>> TaskProcedures::getInactiveUserTasks() {
  auto client = tasks_;
  using Tasks = std::vector<models::TaskWithSchedule>;
  return channel_->tracked<Tasks>("get_user_archived_tasks", [client](const rpc::Headers& h) {
    return convertCall<Tasks>(client->getInactiveUserTasks(zorb_api_v2::GetUserTasksRequest(), h),
                              tasksOf<zorb_api_v2::UserTasks>);
  });
}

runtime::Task<CallOutcome<models::TaskUsage>> TaskProcedures::getTaskUsage() {
  auto client = tasks_;
  return channel_->tracked<models::TaskUsage>("get_task_usage", [client](const rpc::Headers& h) {
    return convertCall<models::TaskUsage>(client->getTaskUsage(zorb_api_v2::TaskUsageRequest(), h),
                                          [](const zorb_api_v2::TaskUsage& u) { return ok(taskUsageFromWire(u)); });
  });
}

}  // namespace zorb::backend
