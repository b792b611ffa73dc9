/*
 * Cancels the selected conversation's response task through the store, and checks or waits for the
 * credentials that the session publishes. It keeps no state beyond its copy of the services.
 */
#include "app/chat/turn_tasks.h"

#include "app/chat/chat_analytics.h"
#include "app/chat/conversations_manager.h"
#include "app/chat/credentials_wait.h"
#include "app/session/zorb_model.h"

namespace zorb::chat {

TurnTasks::TurnTasks(TurnServices services) : services_(std::move(services)) {}

runtime::Task<void> TurnTasks::cancelSelectedConversationTask() {
  services_.loop.assertCurrent();
  services_.analytics->event("cancel_task_for_current_conversation");
  // The local copy keeps the store alive until the cancelled task has ended.
  auto store = services_.store;
  co_await store->tasks().cancelGeneratingTask(store->list().selectedConversationLocalID().value());
}

runtime::Task<Result<void>> TurnTasks::waitForHasCredentials() {
  services_.loop.assertCurrent();
  co_return co_await waitForCredentials(services_.session->credentials, services_.loop, kCredentialsWaitLimit);
}

bool TurnTasks::hasCredentials() const { return static_cast<bool>(services_.session->credentials.value()); }

}  // namespace zorb::chat
