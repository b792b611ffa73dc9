/*
 * Connects the sidebar's search field, deletes and renames to the conversation store and the
 * backend. New text is published by setSearchText(); a debounced subscription passes it to
 * updateSearch(), which starts runSearch(), and that publishes the results. A second subscription
 * without a debounce handles emptied text. Delete and rename change the store first, then wait for
 * the backend, and undo the change when it refuses. The coroutines hold the model weakly, so a
 * pending request does not keep it alive.
 */
#include "app/shell/sidebar/sidebar_view_model.h"

#include <utility>

#include "api/backend/backend_error.h"
#include "app/chat/conversation_history.h"
#include "app/chat/conversation_list.h"
#include "app/chat/store_context.h"
#include "app/telemetry/analytics_value.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/views/ui_thread.h"

namespace zorb::sidebar {

std::shared_ptr<SidebarViewModel> SidebarViewModel::create(std::shared_ptr<chat::ConversationsManager> store,
                                                           std::shared_ptr<SidebarBackend> backend) {
  // The constructor is private, so std::make_shared cannot be used here.
  std::shared_ptr<SidebarViewModel> model(new SidebarViewModel(std::move(store), std::move(backend)));
  // weak_from_this() is empty until a shared_ptr owns the model, so subscribing from the
  // constructor would leave both sinks with nothing to lock.
  model->subscribe();
  return model;
}

SidebarViewModel::SidebarViewModel(std::shared_ptr<chat::ConversationsManager> store,
                                   std::shared_ptr<SidebarBackend> backend)
    : store_(std::move(store)), backend_(std::move(backend)) {}

SidebarViewModel::~SidebarViewModel() {
  for (auto& c : cancellables_) c.cancel();
}

void SidebarViewModel::subscribe() {
  // The model owns the subscriptions, so a strong capture in their sinks would be a cycle that
  // keeps it alive.
  std::weak_ptr<SidebarViewModel> weak = weak_from_this();
  runtime::MainLoop& loop = store_->context().loop();
  // Settled text: searches (or drops the results when empty).
  cancellables_.push_back(searchText_.dropFirst().debounce(kSearchDebounce, loop).sink([weak](const std::string& text) {
    if (auto self = weak.lock()) self->updateSearch(text);
  }));
  // Emptied text: no search and no results, at once.
  cancellables_.push_back(searchText_.dropFirst().sink([weak](const std::string& text) {
    if (!text.empty()) return;
    auto self = weak.lock();
    if (!self) return;
    // Replacing the handle cancels the search. The generation stays the same, but runSearch() also
    // compares its text with the field's, which is now empty.
    self->searchTask_ = {};
    self->dropSearchResults();
  }));
}

void SidebarViewModel::dropSearchResults() {
  // Emptying the field leads here twice, at once and again after the debounce; the check keeps the
  // second call from publishing another nullopt.
  if (searchResults_.value()) searchResults_.send(std::nullopt);
}

void SidebarViewModel::setSearchText(std::string text) {
  ZORB_ASSERT_UI_THREAD();
  if (text == searchText_.value()) return;
  searchText_.send(std::move(text));
}

void SidebarViewModel::updateSearch(const std::string& text) {
  ZORB_ASSERT_UI_THREAD();
  if (text.empty()) {
    dropSearchResults();
    return;
  }
  searchConversations(text);
}

void SidebarViewModel::searchConversations(const std::string& text) {
  ZORB_ASSERT_UI_THREAD();
  searchTask_ = {};  // cancels the running search
  // Tells a reply whether it is still the latest. If "tr" is search 1 and "trip" search 2, a late
  // reply to 1 finds 2 here and publishes nothing.
  const std::uint64_t generation = ++searchGeneration_;
  searchTask_ = runtime::spawn(store_->context().loop(), runSearch(weak_from_this(), backend_, text, generation));
}

// Static, with parameters taken by value: the coroutine frame owns its copies, so it can stay
// suspended after the model or the caller's string is gone.
runtime::Task<void> SidebarViewModel::runSearch(std::weak_ptr<SidebarViewModel> weak,
                                                std::shared_ptr<SidebarBackend> backend, std::string text,
                                                std::uint64_t generation) {
  auto outcome = co_await backend->searchConversations(text);
  auto self = weak.lock();
  if (!self) co_return;
  // A failed search publishes nothing, so results already shown stay.
  if (!outcome.ok()) {
    // Only this search's own handle is dropped: a newer search stays
    // cancellable by emptying the field.
    if (self->searchGeneration_ == generation) self->searchTask_.detach();
    self->store_->context().log(
        "Error searching conversations for [" + text + "]: " + backend::diagnosticDescription(outcome.error()),
        telemetry::LogLevel::error);
    co_return;
  }
  const bool cancelled = co_await runtime::isCancelled();
  if (cancelled) co_return;
  // Results of a text the field no longer holds are never shown.
  if (self->searchGeneration_ != generation || self->searchText_.value() != text) co_return;
  // The list receives the results before they are published, so observers of searchResults() run
  // after it has them. `found` is moved only in the last step because the list reads it first.
  auto found = std::make_shared<const std::vector<models::Conversation>>(std::move(outcome.value()));
  self->store_->list().setSearchResults(*found);
  self->searchResults_.send(SearchResults{text, std::move(found)});
}

runtime::Task<void> SidebarViewModel::deleteConversation(std::string conversationID) {
  ZORB_ASSERT_UI_THREAD();
  // The frame keeps the store and backend itself, so a refusal is still undone and logged if the
  // sidebar closes during the request. Code after the await must not use `this`; only the notice
  // needs the model.
  std::weak_ptr<SidebarViewModel> weak = weak_from_this();
  std::shared_ptr<chat::ConversationsManager> store = store_;
  std::shared_ptr<SidebarBackend> backend = backend_;
  // Copied before the removal, as the store could not supply it afterwards. It is empty for an id
  // that is not listed; the request is still sent, but there is nothing to put back.
  std::optional<models::Conversation> removed = store->list().conversationWithServerID(conversationID);
  store->history().removeConversation(conversationID);
  auto outcome = co_await backend->softDeleteConversation(conversationID);
  if (outcome.ok()) co_return;
  const std::string described = backend::diagnosticDescription(outcome.error());
  telemetry::AnalyticsProperties properties{{"error", telemetry::AnalyticsValue(described)},
                                            {"deleteAll", telemetry::AnalyticsValue(false)}};
  store->context().logEvent("delete_convos_error", std::nullopt, properties, telemetry::allTrackers());
  store->context().log("Error deleting conversation " + conversationID + ": " + described,
                       telemetry::LogLevel::error);
  // The server still holds it: show it again rather than let the next
  // refresh bring it back unannounced.
  if (removed && !store->list().conversationWithServerID(conversationID)) {
    store->insertLoadedConversation(*removed, conversationID);
  }
  if (auto self = weak.lock()) self->notices_.send("The conversation could not be deleted.");
}

runtime::Task<void> SidebarViewModel::renameConversation(std::string conversationID, std::string title) {
  ZORB_ASSERT_UI_THREAD();
  std::weak_ptr<SidebarViewModel> weak = weak_from_this();
  std::shared_ptr<chat::ConversationsManager> store = store_;
  std::shared_ptr<SidebarBackend> backend = backend_;
  std::optional<models::Conversation> before = store->list().conversationWithServerID(conversationID);
  store->history().updateConversationTitle(conversationID, title);
  auto outcome = co_await backend->updateConversation(conversationID, title);
  if (outcome.ok()) co_return;
  store->context().log(
      "Error renaming conversation " + conversationID + ": " + backend::diagnosticDescription(outcome.error()),
      telemetry::LogLevel::error);
  // Put the old title back unless the title changed again meanwhile.
  auto now = store->list().conversationWithServerID(conversationID);
  // If "A" is renamed to "B" and then to "C" while the first request waits, a refusal of "B" finds
  // "C" here and leaves it. Nothing is restored either when the conversation was not listed before
  // or has gone since.
  if (before && now && now->title == title) store->history().updateConversationTitle(conversationID, before->title);
  if (auto self = weak.lock()) self->notices_.send("The conversation could not be renamed.");
}

}  // namespace zorb::sidebar
