/*
 * Answers each sidebar call by asking the provider for a backend anew, so a different backend
 * handed out later is used from the next call on; when the provider returns null, the outcome is
 * an error and nothing is sent.
 */
#include "app/shell/sidebar/sidebar_backend.h"

namespace zorb::sidebar {

namespace {
backend::BackendError noBackend() { return backend::BackendError(std::string("No backend: not signed in")); }
}  // namespace

runtime::Task<backend::CallOutcome<std::vector<models::Conversation>>> ZorbSidebarBackend::searchConversations(
    std::string text) {
  // Held in the coroutine's frame, this pointer keeps the backend alive until the awaited call
  // ends.
  auto api = provider_();
  if (!api) co_return noBackend();
  co_return co_await api->conversations().searchConversations(std::move(text));
}

runtime::Task<backend::CallOutcome<backend::Done>> ZorbSidebarBackend::softDeleteConversation(
    std::string conversationID) {
  auto api = provider_();
  if (!api) co_return noBackend();
  co_return co_await api->conversations().softDeleteConversation(std::move(conversationID));
}

runtime::Task<backend::CallOutcome<backend::Done>> ZorbSidebarBackend::updateConversation(std::string conversationID,
                                                                                        std::string title) {
  auto api = provider_();
  if (!api) co_return noBackend();
  co_return co_await api->conversations().updateConversation(std::move(conversationID), std::move(title));
}

}  // namespace zorb::sidebar
