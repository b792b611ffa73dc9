/*
 * Fetches the backend's model list, filters it, publishes it and works out the selected model
 * again. refreshModelList drives the sequence; availableModelsFromResponse does the filtering, and
 * resolveSelectedModel, with the gate on, reads the published list back from UserStateSource, so
 * publishing must come before resolving. The stored selection id is read but not changed, so a
 * choice missing from one list takes effect again once a later list has it.
 */
#include "app/chat/model_list_refresh.h"

#include <algorithm>
#include <set>

#include "app/telemetry/app_log.h"

namespace zorb::chat {

namespace {

void emit(const ModelChoiceContext& c, const std::string& line, telemetry::LogLevel level) {
  if (c.log) {
    c.log(line, level);
  } else {
    telemetry::logMessage(line, level);
  }
}

// The pointer refers into `list`, so it holds only while that vector lives unchanged; callers copy
// the model out at once.
const models::ZorbLanguageModel* findModel(const std::vector<models::ZorbLanguageModel>& list, const std::string& id) {
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& m) { return m.id == id; });
  return it == list.end() ? nullptr : &*it;
}

}  // namespace

models::ZorbLanguageModel resolveSelectedModel(const UserStateSource& user, const ModelSelection& selection,
                                               const ModelChoiceContext& c) {
  if (!c.backendModelsGate) {
    const auto& list = c.signedIn ? selection.authedZorbLanguageModels.models : selection.authlessZorbLanguageModels.models;
    if (selection.selectedModelID) {
      if (const auto* m = findModel(list, *selection.selectedModelID)) return *m;
    }
    auto def = std::find_if(list.begin(), list.end(), [](const auto& m) { return m.isDefault; });
    if (def != list.end()) return *def;
    return models::ZorbLanguageModel::signedInDefault();
  }
  const auto available = user.availableModels.value();
  std::string id = available.defaultModel.anon;
  // A stored id counts only if the list has it: with models a and b, default a and stored c, the
  // id stays a.
  if (selection.selectedModelID && findModel(available.models, *selection.selectedModelID)) id = *selection.selectedModelID;
  if (const auto* m = findModel(available.models, id)) return *m;
  emit(c, "Failed to find model with ID: " + id, telemetry::LogLevel::error);
  return models::ZorbLanguageModel::signedInDefault();
}

models::AvailableModels availableModelsFromResponse(const models::AvailableModels& response,
                                                    const ModelChoiceContext& c) {
  auto convert = [&c](const std::vector<models::ZorbLanguageModel>& listed, const char* listName) {
    std::vector<models::ZorbLanguageModel> out;
    std::set<std::string> seen;
    for (const auto& model : listed) {
      if (model.id.empty()) {
        emit(c, std::string("Dropped a model without an id from the ") + listName + " list", telemetry::LogLevel::warning);
        continue;
      }
      // The first entry of an id stays: a, b, a gives a, b. The set is new for each call, so the
      // available and unavailable lists may share an id.
      if (!seen.insert(model.id).second) {
        emit(c, "Dropped a repeated model " + model.id + " from the " + listName + " list",
             telemetry::LogLevel::warning);
        continue;
      }
      if (model.modelMode == models::ZorbLanguageModelMode::unknown) {
        emit(c, "Model " + model.id + " has no known mode; it is listed by its title", telemetry::LogLevel::warning);
      }
      out.push_back(model);
    }
    return out;
  };
  models::AvailableModels available;
  available.models = convert(response.models, "available");
  available.unavailableModels = convert(response.unavailableModels, "unavailable");
  // Copied without checking that a kept model has this id; resolveSelectedModel deals with a miss.
  available.defaultModel.anon = response.defaultModel.anon;
  return available;
}

// `user` and `selection` are used after the await, so both must outlive the task; the context is
// held by value.
runtime::Task<bool> refreshModelList(backend::AssistantProcedures& assistant, UserStateSource& user,
                                     ModelSelection& selection, ModelChoiceContext context) {
  auto outcome = co_await assistant.getModels();
  if (!outcome) {
    emit(context, "Could not refresh the model list: " + backend::readableDescription(outcome.error()), telemetry::LogLevel::error);
    co_return false;
  }
  auto available = availableModelsFromResponse(*outcome, context);
  // Tested after filtering, so a reply whose entries all lack an id also keeps the previous list.
  if (available.models.empty()) {
    emit(context, "The model list came back empty; the previous list stays", telemetry::LogLevel::warning);
    co_return false;
  }
  selection.objectWillChange.send({});
  user.availableModels.send(std::move(available));
  user.selectedModel = resolveSelectedModel(user, selection, context);
  co_return true;
}

}  // namespace zorb::chat
