// The user's model choice: which model the stored selection stands for, and
// the refresh of the backend's model list the choice is made from.
//
// `resolveSelectedModel` turns the stored selection back into a
// model. With the backend-models gate off it looks in the signed-in (or
// anonymous) config list, falling back to that list's default entry, else
// the built-in default; with the gate on it looks in the backend's list,
// falling back to the backend's default id, else the built-in default with
// an error line.
//
// `refreshModelList` asks the backend for its model list, keeps the usable
// entries (each dropped or unknown-mode entry gets a log line), publishes
// them on `UserStateSource.availableModels` and brings `selectedModel` in step
// (with a will-change notification first).
// A failed call or an empty list leaves the previous list in place.
//
// Runs on the main loop; the refresh is a task on it.
//
//   co_await refreshModelList(backend->assistant(), *userManager, *selection, {.backendModelsGate = true, .signedIn = true});
#pragma once

#include <functional>
#include <string>

#include "api/backend/backend_error.h"
#include "api/backend/procedures/assistant_procedures.h"
#include "app/chat/model_selection.h"
#include "app/chat/user_state_source.h"
#include "app/models/analytics_config.h"
#include "app/telemetry/log_level.h"
#include "platform/runtime/task.h"

namespace zorb::chat {

struct ModelChoiceContext {
  // The gate "ios_use_backend_models".
  bool backendModelsGate = false;
  bool signedIn = false;
  // Where log lines go; absent: the app log.
  std::function<void(const std::string&, telemetry::LogLevel)> log;
};

models::ZorbLanguageModel resolveSelectedModel(const UserStateSource& user, const ModelSelection& selection,
                                               const ModelChoiceContext& context);

// The backend's list as the user manager keeps it: entries without an id
// and repeated ids are dropped; every dropped or unknown-mode entry is
// logged.
models::AvailableModels availableModelsFromResponse(const models::AvailableModels& response,
                                                    const ModelChoiceContext& context);

// True when a non-empty list was published.
runtime::Task<bool> refreshModelList(backend::AssistantProcedures& assistant, UserStateSource& user,
                                     ModelSelection& selection, ModelChoiceContext context);

}  // namespace zorb::chat
