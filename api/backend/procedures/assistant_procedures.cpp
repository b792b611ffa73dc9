// Code runs, the saved custom system prompt and the model list.
#include "api/backend/procedures/assistant_procedures.h"

#include "api/backend/backend_channel.h"
#include "api/backend/conversions/code_run_conversion.h"
#include "api/backend/conversions/model_list_conversion.h"
#include "api/backend/procedures/call_conversion.h"
#include "zorb_api/chat_service.zorb.h"
#include "zorb_api/models.pb.h"
#include "zorb_api/models_service.zorb.h"
#include "zorb_api_v2/system_prompt_repository_service.zorb.h"
#include "zorb_api_v2/system_prompts.pb.h"

namespace zorb::backend {

// Starts from the custom preset and replaces only its prompt text, so whatever else `custom()`
// sets is kept. Creation seconds of 5, 9 and 9 select the second prompt, because a later one must
// be strictly newer to win.
models::PersonalityPreset personalityFromSystemPrompts(const zorb_api_v2::ListSystemPromptsResponse& reply) {
  models::PersonalityPreset preset = models::PersonalityPreset::custom();
  const zorb_api_v2::SystemPrompt* newest = nullptr;
  for (const auto& prompt : reply.assets()) {
    // Whole seconds only; on a tie the earlier prompt stays.
    if (!newest || prompt.create_time().seconds() > newest->create_time().seconds()) newest = &prompt;
  }
  // Only the newest prompt is considered. If it has no content, or its first content isn't a text,
  // the preset stays as it was; an older prompt with text isn't used in its place.
  if (newest && !newest->content().empty() &&
      newest->content(0).content_case() == zorb_api_v2::Content::kText) {
    preset.prompt = newest->content(0).text();
  }
  return preset;
}

AssistantProcedures::AssistantProcedures(std::shared_ptr<BackendChannel> channel)
    : channel_(std::move(channel)),
      chat_(std::make_shared<zorb_api::ChatClient>(channel_->protocolClient())),
      systemPrompts_(std::make_shared<zorb_api_v2::SystemPromptRepositoryClient>(channel_->protocolClient())),
      models_(std::make_shared<zorb_api::ModelsClient>(channel_->protocolClient())) {}

runtime::Task<CallOutcome<models::CodeRunResult>> AssistantProcedures::runCode(models::CodeRunRequest request) {
  auto client = chat_;
  // The init-capture converts the app's request once, when the closure is made. Inside the lambda
  // `request` is therefore the wire message, not the parameter of the same name.
  return channel_->tracked<models::CodeRunResult>(
      "run_code", [client, request = runCodeRequest(request)](const rpc::Headers& h) {
        return convertCall<models::CodeRunResult>(client->runCode(request, h),
                                                  [](const zorb_api::RunCodeResponse& reply) { return ok(codeRunResult(reply)); });
      });
}

namespace {

// The lookup's call: a failure becomes the default preset inside the call, so
// the wrapper sees a success.
runtime::Task<CallOutcome<models::PersonalityPreset>> newestPrompt(
    std::shared_ptr<zorb_api_v2::SystemPromptRepositoryClient> client, rpc::Headers headers) {
  zorb_api_v2::ListSystemPromptsRequest request;
  // One prompt is enough for the caller. `personalityFromSystemPrompts` still compares creation
  // times, so it copes with a reply that holds more.
  request.set_page_size(1);
  request.set_order_by(zorb_api_v2::ListSystemPromptsRequest::ORDER_BY_CREATE_TIME);
  rpc::UnaryResult<zorb_api_v2::ListSystemPromptsResponse> reply =
      co_await client->listSystemPrompts(request, std::move(headers));
  if (!reply.ok()) co_return ok(models::PersonalityPreset::custom());
  co_return ok(personalityFromSystemPrompts(reply.message()));
}

}  // namespace

runtime::Task<models::PersonalityPreset> AssistantProcedures::listSystemPrompts() {
  auto client = systemPrompts_;
  // `newestPrompt` is a coroutine that takes its client and headers by value. It thus owns copies
  // while suspended and doesn't depend on the reference `h` staying valid.
  auto task = channel_->tracked<models::PersonalityPreset>(
      "list_system_prompts", [client](const rpc::Headers& h) { return newestPrompt(client, h); });
  CallOutcome<models::PersonalityPreset> outcome = co_await std::move(task);
  // `newestPrompt` returns a success on both of its paths, so a failure seen here comes from the
  // tracked call around it. It ends in the same default preset.
  if (!outcome.ok()) co_return models::PersonalityPreset::custom();
  co_return std::move(outcome).value();
}

runtime::Task<void> AssistantProcedures::createSystemPrompt(std::string text) {
  // Outside the wrapper: no events, and a failed save is dropped.
  zorb_api_v2::CreateSystemPromptRequest request;
  // Each save creates another prompt under this same name instead of changing an earlier one. The
  // lookup above tells them apart by creation time, not by name.
  request.set_name("Custom");
  request.add_content()->set_text(text);
  auto client = systemPrompts_;
  rpc::UnaryResult<zorb_api_v2::SystemPrompt> reply = co_await client->createSystemPrompt(request, channel_->headersWithRequestID());
  (void)reply;
}

runtime::Task<CallOutcome<models::AvailableModels>> AssistantProcedures::getModels() {
  auto client = models_;
  return channel_->tracked<models::AvailableModels>("get_models", [client](const rpc::Headers& h) {
    zorb_api::GetModelsRequest request;  // an empty locale
    // The converter receives a reference to the reply held by `convertCall`, so its result must
    // own its data and not point into the message.
    return convertCall<models::AvailableModels>(
        client->getModels(request, h), [](const zorb_api::GetModelsResponse& r) { return ok(availableModelsFromWire(r)); });
  });
}

}  // namespace zorb::backend
