// AssistantProcedures: the backend's procedures about how the assistant
// answers: code runs of a reply's artifacts, the saved custom system prompt
// and the list of models.
//
// Every remote operation sends a copy of the session headers with a fresh
// "x-orda-request-id" and, unless said otherwise, runs through the tracked
// call; failures come back as `CallOutcome` values.
//
// Threading: any method may be called from any thread. Ownership: held by
// `ZorbBackend`; a started call keeps its transport alive. Keep the backend
// alive while awaiting `createSystemPrompt`, which reads the headers when
// it runs.
//
//   models::PersonalityPreset preset = co_await backend->assistant().listSystemPrompts();
#pragma once

#include <memory>
#include <string>

#include "api/backend/call_outcome.h"
#include "app/models/analytics_config.h"
#include "app/models/code_run.h"
#include "app/models/presets.h"
#include "platform/runtime/task.h"

namespace zorb_api {
class ChatClient;
class ModelsClientInterface;
}  // namespace zorb_api
namespace zorb_api_v2 {
class ListSystemPromptsResponse;
class SystemPromptRepositoryClient;
}  // namespace zorb_api_v2

namespace zorb::backend {

class BackendChannel;

// The custom personality with the text of the newest saved prompt (by whole
// seconds of its creation; the earlier of equals), when its first content is
// a text; an empty prompt otherwise.
models::PersonalityPreset personalityFromSystemPrompts(const zorb_api_v2::ListSystemPromptsResponse& reply);

class AssistantProcedures {
 public:
  explicit AssistantProcedures(std::shared_ptr<BackendChannel> channel);

  runtime::Task<CallOutcome<models::CodeRunResult>> runCode(models::CodeRunRequest request);
  // Never fails: a failure reads as no saved prompt, recorded as a success.
  runtime::Task<models::PersonalityPreset> listSystemPrompts();
  // Outside the tracked call: records nothing and drops a failure.
  runtime::Task<void> createSystemPrompt(std::string text);
  runtime::Task<CallOutcome<models::AvailableModels>> getModels();

 private:
  std::shared_ptr<BackendChannel> channel_;
  std::shared_ptr<zorb_api::ChatClient> chat_;
  std::shared_ptr<zorb_api_v2::SystemPromptRepositoryClient> systemPrompts_;
  std::shared_ptr<zorb_api::ModelsClientInterface> models_;
};

}  // namespace zorb::backend
