// Task, code-run, system-prompt and model procedures of ZorbBackend.
#include "api/backend/conversions/code_run_conversion.h"
#include "api/backend/conversions/model_list_conversion.h"
#include "api/backend/conversions/task_conversion.h"
#include "api/backend/procedures/call_conversion.h"
#include "api/backend/zorb_backend.h"
#include "google/protobuf/empty.pb.h"
#include "zorb_api/chat_service.zorb.h"
#include "zorb_api/models.pb.h"
#include "zorb_api/models_service.zorb.h"
#include "zorb_api_v2/system_prompt_repository_service.zorb.h"
#include "zorb_api_v2/system_prompts.pb.h"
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

models::PersonalityPreset personalityFromSystemPrompts(const zorb_api_v2::ListSystemPromptsResponse& reply) {
  models::PersonalityPreset preset = models::PersonalityPreset::custom();
  const zorb_api_v2::SystemPrompt* newest = nullptr;
  for (const auto& prompt : reply.assets()) {
    // Whole seconds only; on a tie the earlier prompt stays.
    if (!newest || prompt.create_time().seconds() > newest->create_time().seconds()) newest = &prompt;
  }
  if (newest && !newest->content().empty() &&
      newest->content(0).content_case() == zorb_api_v2::Content::kText) {
    preset.prompt = newest->content(0).text();
  }
  return preset;
}

runtime::Task<CallOutcome<models::CodeRunResult>> ZorbBackend::runCode(models::CodeRunRequest request) {
  auto client = chat_;
  return tracked<models::CodeRunResult>("run_code", [client, request = runCodeRequest(request)](const rpc::Headers& h) {
    return convertCall<models::CodeRunResult>(client->runCode(request, h), [](const zorb_api::RunCodeResponse& reply) {
      return ok(codeRunResult(reply));
    });
  });
}

runtime::Task<CallOutcome<Done>> ZorbBackend::createTask(models::TaskWithSchedule task) {
  auto client = tasks_;
  return tracked<Done>("create_task", [client, task](const rpc::Headers& h) {
    return convertCall<Done>(client->createTask(createTaskRequest(task), h),
                             acknowledged<zorb_api_v2::TaskWithSchedule>);
  });
}

runtime::Task<CallOutcome<Done>> ZorbBackend::updateTask(models::TaskWithSchedule task) {
  auto client = tasks_;
  return tracked<Done>("update_task", [client, task](const rpc::Headers& h) {
    return convertCall<Done>(client->updateTask(updateTaskRequest(task), h),
                             acknowledged<zorb_api_v2::TaskWithSchedule>);
  });
}

runtime::Task<CallOutcome<Done>> ZorbBackend::archiveTask(std::string taskID, bool archive) {
  auto client = tasks_;
  return tracked<Done>("archive_task", [client, taskID, archive](const rpc::Headers& h) {
    zorb_api_v2::ArchiveTaskRequest request;
    request.set_task_id(taskID);
    request.set_is_enabled(!archive);
    return convertCall<Done>(client->archiveTask(request, h), acknowledged<Empty>);
  });
}

runtime::Task<CallOutcome<std::vector<models::TaskWithSchedule>>> ZorbBackend::getUserTasks() {
  auto client = tasks_;
  using Tasks = std::vector<models::TaskWithSchedule>;
  return tracked<Tasks>("get_user_tasks", [client](const rpc::Headers& h) {
    // Unread results, unread counts and usage in the reply are not used.
    return convertCall<Tasks>(client->getUserTasks(zorb_api_v2::GetUserTasksRequest(), h),
                              tasksOf<zorb_api_v2::UserTasksWithUnreadResults>);
  });
}

runtime::Task<CallOutcome<std::vector<models::TaskWithSchedule>>> ZorbBackend::getInactiveUserTasks() {
  auto client = tasks_;
  using Tasks = std::vector<models::TaskWithSchedule>;
  return tracked<Tasks>("get_user_archived_tasks", [client](const rpc::Headers& h) {
    return convertCall<Tasks>(client->getInactiveUserTasks(zorb_api_v2::GetUserTasksRequest(), h),
                              tasksOf<zorb_api_v2::UserTasks>);
  });
}

runtime::Task<CallOutcome<models::TaskUsage>> ZorbBackend::getTaskUsage() {
  auto client = tasks_;
  return tracked<models::TaskUsage>("get_task_usage", [client](const rpc::Headers& h) {
    return convertCall<models::TaskUsage>(client->getTaskUsage(zorb_api_v2::TaskUsageRequest(), h),
                                          [](const zorb_api_v2::TaskUsage& u) { return ok(taskUsageFromWire(u)); });
  });
}

namespace {

// The lookup's call: a failure becomes the default preset inside the call, so
// the wrapper sees a success.
runtime::Task<CallOutcome<models::PersonalityPreset>> newestPrompt(
    std::shared_ptr<zorb_api_v2::SystemPromptRepositoryClient> client, rpc::Headers headers) {
  zorb_api_v2::ListSystemPromptsRequest request;
  request.set_page_size(1);
  request.set_order_by(zorb_api_v2::ListSystemPromptsRequest::ORDER_BY_CREATE_TIME);
  rpc::UnaryResult<zorb_api_v2::ListSystemPromptsResponse> reply =
      co_await client->listSystemPrompts(request, std::move(headers));
  if (!reply.ok()) co_return ok(models::PersonalityPreset::custom());
  co_return ok(personalityFromSystemPrompts(reply.message()));
}

}  // namespace

runtime::Task<models::PersonalityPreset> ZorbBackend::listSystemPrompts() {
  auto client = systemPrompts_;
  auto task = tracked<models::PersonalityPreset>(
      "list_system_prompts", [client](const rpc::Headers& h) { return newestPrompt(client, h); });
  CallOutcome<models::PersonalityPreset> outcome = co_await std::move(task);
  if (!outcome.ok()) co_return models::PersonalityPreset::custom();
  co_return std::move(outcome).value();
}

runtime::Task<void> ZorbBackend::createSystemPrompt(std::string text) {
  // Outside the wrapper: no events, and a failed save is dropped.
  zorb_api_v2::CreateSystemPromptRequest request;
  request.set_name("Custom");
  request.add_content()->set_text(text);
  auto client = systemPrompts_;
  rpc::UnaryResult<zorb_api_v2::SystemPrompt> reply = co_await client->createSystemPrompt(request, headersWithRequestID());
  (void)reply;
}

runtime::Task<CallOutcome<models::AvailableModels>> ZorbBackend::getModels() {
  auto client = models_;
  return tracked<models::AvailableModels>("get_models", [client](const rpc::Headers& h) {
    zorb_api::GetModelsRequest request;  // an empty locale
    return convertCall<models::AvailableModels>(
        client->getModels(request, h), [](const zorb_api::GetModelsResponse& r) { return ok(availableModelsFromWire(r)); });
  });
}

}  // namespace zorb::backend
