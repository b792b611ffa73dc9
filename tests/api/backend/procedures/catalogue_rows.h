// The rows of the procedure catalogue (catalogue_test.cpp): one row for each
// call site of every unary procedure, grouped by service. A row's operation
// calls its procedure on the server and says whether it succeeded.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "api/backend/zorb_backend.h"
#include "platform/foundation/json_document.h"

namespace zorb::backend::catalogue {

using foundation::Json;

template <class T>
runtime::Task<bool> succeeds(runtime::Task<CallOutcome<T>> task) {
  auto outcome = co_await std::move(task);
  co_return outcome.ok();
}

using Op = std::function<runtime::Task<bool>(ZorbBackend&)>;

struct Row {
  const char* service;
  const char* event;
  const char* method;
  Op op;
  Json startProperties = Json::object();  // the row's extra event properties
  // The events when the call succeeds, when they are more than the start.
  std::vector<std::string> successEvents = {};
};

// auth_frontend.AuthFrontend.
std::vector<Row> authFrontendRows();
// zorb_api.Chat; the list_responses row reads `conversation`, which a later
// row deletes.
std::vector<Row> chatRows(const std::string& conversation);
// Settings, Models, Media, Avatars, ZorbTasks and SystemPromptRepository;
// the task rows create and update `task`.
std::vector<Row> otherServiceRows(const models::TaskWithSchedule& task);

}  // namespace zorb::backend::catalogue
