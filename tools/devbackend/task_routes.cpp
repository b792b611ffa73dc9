#include "tools/devbackend/task_routes.h"

#include <google/protobuf/empty.pb.h>
#include <google/protobuf/util/time_util.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "tools/devbackend/task_store.h"

namespace zorb::devbackend {

using google::protobuf::Empty;
using grpc::StatusCode;
namespace v2 = zorb_api_v2;

namespace {

google::protobuf::Timestamp taskTimeNow() {
  return google::protobuf::util::TimeUtil::NanosecondsToTimestamp(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
}

// A user whose active list holds a task named with "[slow-list]" gets that
// list (as it stands when asked) 300 ms late, so that tests can overlap two
// loads whose replies arrive out of order.
std::optional<v2::UserTasksWithUnreadResults> slowListReply(TaskStore& store, const std::string& user) {
  std::lock_guard lock(store.mutex);
  v2::UserTasksWithUnreadResults r;
  bool slow = false;
  for (auto& t : store.of(user, true)) {
    slow = slow || t.task().name().find("[slow-list]") != std::string::npos;
    *r.add_tasks() = std::move(t);
  }
  if (!slow) return std::nullopt;
  *r.mutable_task_usage() = store.usage(user);
  return r;
}

CallPlan unknownTask() { return CallPlan::failure(StatusCode::NOT_FOUND, "task not found"); }

}  // namespace

void addTaskRoutes(CallRouter& router, TaskStore& taskStore, CallerResolver who) {
  TaskStore* store = &taskStore;
  const std::string tasks = "/zorb_api_v2.ZorbTasks/";
  const std::string prompts = "/zorb_api_v2.SystemPromptRepository/";

  router.route<v2::CreateTaskRequest>(
      tasks + "CreateTask", forCaller<v2::CreateTaskRequest>(who, [store](const v2::CreateTaskRequest& req,
                                                                           const std::string& user) {
        std::lock_guard lock(store->mutex);
        // A daily task counts against the frequent quota, any other against
        // the occasional one; a full quota refuses with the text the client
        // reads as the used-up task quota.
        const auto cadence = req.has_schedule() ? req.schedule().task_cadence() : v2::TASK_CADENCE_ONCE;
        const v2::TaskUsage used = store->usage(user);
        if (cadence == v2::TASK_CADENCE_ONCE_DAILY ? used.frequent_usage() >= used.frequent_limit()
                                                   : used.occasional_usage() >= used.occasional_limit()) {
          return CallPlan::failure(StatusCode::RESOURCE_EXHAUSTED, "task usage limit reached");
        }
        if (store->of(user, true).size() >= 10) {
          return CallPlan::failure(StatusCode::RESOURCE_EXHAUSTED, "task limit reached");
        }
        v2::TaskWithSchedule t;
        auto* task = t.mutable_task();
        task->set_task_id("task-" + std::to_string(store->next++));
        task->set_user_id(user);
        task->set_is_active(true);
        TaskStore::apply(req, *task);
        if (req.has_schedule()) *t.add_schedules() = store->scheduleFrom(req.schedule());
        store->tasks[task->task_id()] = t;
        return CallPlan::reply(t);
      }));

  router.route<v2::UpdateTaskRequest>(
      tasks + "UpdateTask", forCaller<v2::UpdateTaskRequest>(who, [store](const v2::UpdateTaskRequest& req,
                                                                           const std::string& user) {
        std::lock_guard lock(store->mutex);
        auto it = store->tasks.find(req.task_id());
        if (it == store->tasks.end() || it->second.task().user_id() != user) return unknownTask();
        v2::TaskWithSchedule& t = it->second;
        TaskStore::apply(req.updated_task(), *t.mutable_task());
        if (req.updated_task().has_schedule()) {
          v2::TaskSchedule changed = store->scheduleFrom(req.updated_task().schedule());
          if (t.schedules().empty()) {
            *t.add_schedules() = changed;
          } else if (t.schedules(0).schedule_id() == req.schedule_id()) {
            changed.set_schedule_id(req.schedule_id());
            *t.mutable_schedules(0) = changed;
          } else {
            return CallPlan::failure(StatusCode::NOT_FOUND, "schedule not found");
          }
        }
        return CallPlan::reply(t);
      }));

  router.route<v2::ArchiveTaskRequest>(
      tasks + "ArchiveTask", forCaller<v2::ArchiveTaskRequest>(who, [store](const v2::ArchiveTaskRequest& req,
                                                                             const std::string& user) {
        std::lock_guard lock(store->mutex);
        auto it = store->tasks.find(req.task_id());
        if (it == store->tasks.end() || it->second.task().user_id() != user) return unknownTask();
        it->second.mutable_task()->set_is_active(req.is_enabled());
        return CallPlan::reply(Empty());
      }));

  router.route<v2::GetUserTasksRequest>(
      tasks + "GetUserTasks",
      forCaller<v2::GetUserTasksRequest>(who, [store](const v2::GetUserTasksRequest&, const std::string& user) {
        if (auto slow = slowListReply(*store, user)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          return CallPlan::reply(*slow);
        }
        std::lock_guard lock(store->mutex);
        v2::UserTasksWithUnreadResults r;
        for (auto& t : store->of(user, true)) *r.add_tasks() = std::move(t);
        *r.mutable_task_usage() = store->usage(user);
        return CallPlan::reply(r);
      }));
  router.route<v2::GetUserTasksRequest>(
      tasks + "GetInactiveUserTasks",
      forCaller<v2::GetUserTasksRequest>(who, [store](const v2::GetUserTasksRequest&, const std::string& user) {
        std::lock_guard lock(store->mutex);
        v2::UserTasks r;
        for (auto& t : store->of(user, false)) *r.add_tasks() = std::move(t);
        return CallPlan::reply(r);
      }));
  router.route<v2::TaskUsageRequest>(
      tasks + "GetTaskUsage",
      forCaller<v2::TaskUsageRequest>(who, [store](const v2::TaskUsageRequest&, const std::string& user) {
        std::lock_guard lock(store->mutex);
        return CallPlan::reply(store->usage(user));
      }));

  router.route<v2::CreateSystemPromptRequest>(
      prompts + "CreateSystemPrompt",
      forCaller<v2::CreateSystemPromptRequest>(who, [store](const v2::CreateSystemPromptRequest& req,
                                                            const std::string& user) {
        if (req.name().empty() || req.content().empty()) {
          return CallPlan::failure(StatusCode::INVALID_ARGUMENT, "a prompt needs a name and content");
        }
        std::lock_guard lock(store->mutex);
        v2::SystemPrompt p;
        p.set_system_prompt_id("prompt-" + std::to_string(store->next++));
        p.set_name(req.name());
        *p.mutable_create_time() = taskTimeNow();
        for (const auto& c : req.content()) {
          if (c.content_case() == v2::ContentRequest::kText) p.add_content()->set_text(c.text());
          if (c.content_case() == v2::ContentRequest::kAssetId) p.add_content()->mutable_asset()->set_asset_id(c.asset_id());
        }
        store->promptOwners[p.system_prompt_id()] = user;
        store->prompts.push_back(p);
        return CallPlan::reply(p);
      }));
  router.route<v2::ListSystemPromptsRequest>(
      prompts + "ListSystemPrompts",
      forCaller<v2::ListSystemPromptsRequest>(who, [store](const v2::ListSystemPromptsRequest& req,
                                                           const std::string& user) {
        std::lock_guard lock(store->mutex);
        v2::ListSystemPromptsResponse r;
        const int size = req.page_size() > 0 ? req.page_size() : 20;
        for (auto it = store->prompts.rbegin(); it != store->prompts.rend() && r.assets_size() < size; ++it) {
          if (store->promptOwners[it->system_prompt_id()] == user) *r.add_assets() = *it;  // newest first
        }
        return CallPlan::reply(r);
      }));
}

}  // namespace zorb::devbackend
