#include "app/session/session_calls.h"

#include <memory>
#include <utility>

#include "api/backend/zorb_backend.h"
#include "app/session/zorb_model.h"

namespace zorb::session {

using runtime::Task;

Task<SessionOutcome<models::UserProfile>> SessionCalls::getUser() {
  model_.loop().assertCurrent();
  std::shared_ptr<backend::ZorbBackend> backend = model_.backend();
  auto call = backend->account().getUser();
  backend::CallOutcome<models::UserProfile> outcome = co_await std::move(call);
  if (!outcome.ok()) {
    co_return SessionOutcome<models::UserProfile>(outcome.error());
  }
  co_return std::move(outcome).value();
}

Task<SessionOutcome<Done>> SessionCalls::setBirthDate(int year) {
  model_.loop().assertCurrent();
  std::shared_ptr<backend::ZorbBackend> backend = model_.backend();
  auto call = backend->account().setBirthDate(year);
  backend::CallOutcome<Done> outcome = co_await std::move(call);
  if (!outcome.ok()) co_return SessionOutcome<Done>(outcome.error());
  co_return Done{};
}

Task<SessionOutcome<std::string>> SessionCalls::createConversation(std::string systemPromptName, bool temporary) {
  model_.loop().assertCurrent();
  std::shared_ptr<backend::ZorbBackend> backend = model_.backend();
  auto call = backend->conversations().createConversation(std::move(systemPromptName), temporary);
  backend::CallOutcome<std::string> outcome = co_await std::move(call);
  if (!outcome.ok()) co_return SessionOutcome<std::string>(outcome.error());
  co_return std::move(outcome).value();
}

Task<SessionOutcome<std::string>> SessionCalls::generateTitle(std::string conversationID, std::string leafResponseID) {
  model_.loop().assertCurrent();
  std::shared_ptr<backend::ZorbBackend> backend = model_.backend();
  auto call = backend->conversations().generateTitle(std::move(conversationID), std::move(leafResponseID));
  backend::CallOutcome<std::string> outcome = co_await std::move(call);
  if (!outcome.ok()) co_return SessionOutcome<std::string>(outcome.error());
  co_return std::move(outcome).value();
}

}  // namespace zorb::session
