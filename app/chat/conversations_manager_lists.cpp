// The history list of the conversation store: paging it in from the server,
// refreshing its first page, bringing the newest conversation to the head,
// its recency order, and the edits the screens make to it by server id
// (rename, removal, deletion of the whole history).
//
// The requests run in tasks on the main loop that hold the store weakly:
// after each wait the store is looked up again and nothing happens once it is
// gone. Every result is merged into the list current when the reply arrives,
// so edits made while a request was in flight are kept.

#include <algorithm>
#include <utility>

#include "api/backend/backend_error.h"
#include "app/chat/conversations_manager.h"

namespace zorb::chat {

using models::Conversation;

namespace {

Error noBackendError() { return Error("backend", "no session to send the request with"); }

bool hasLocalID(const std::vector<Conversation>& list, const std::string& localID) {
  return std::any_of(list.begin(), list.end(), [&](const Conversation& c) { return c.localID == localID; });
}

bool hasServerID(const std::vector<Conversation>& list, const std::optional<std::string>& conversationID) {
  return std::any_of(list.begin(), list.end(),
                     [&](const Conversation& c) { return c.conversationID == conversationID; });
}

std::string describeKept(const std::vector<Conversation>& kept) {
  std::string text = "[";
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) text += ", ";
    text += "(\"" + kept[i].localID + "\", " +
            (kept[i].conversationID ? "\"" + *kept[i].conversationID + "\"" : std::string("nil")) + ")";
  }
  return text + "]";
}

using Page = backend::CallOutcome<backend::ConversationPage>;

runtime::Task<void> fetchPage(std::weak_ptr<ConversationsManager> weak, std::optional<std::string> pageToken,
                              int pageSize, bool pinnedFirst) {
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  if (auto store = weak.lock()) backend = store->backend();
  if (!backend) {
    if (auto store = weak.lock()) {
      store->conversationsFetchState.send(ConversationsFetchState::errorFetching(noBackendError()));
      store->log("Could not load conversations: " + noBackendError().message(), telemetry::LogLevel::info);
    }
    co_return;
  }

  // The first page with pinned conversations first replaces the list (apart
  // from the conversations that must stay) by the pinned ones, then the first
  // unpinned page follows. A failed pinned request is dropped silently.
  std::optional<std::vector<Conversation>> pinned;
  std::optional<Page> page;
  if (!pageToken && pinnedFirst) {
    Page starred = co_await backend->listConversations(pageSize, std::nullopt, true);
    if (starred.ok()) pinned = std::move(starred.value().conversations);
    page.emplace(co_await backend->listConversations(pageSize, std::nullopt, false));
  } else {
    page.emplace(co_await backend->listConversations(pageSize, pageToken,
                                                     pinnedFirst ? std::optional<bool>(false) : std::nullopt));
  }

  auto store = weak.lock();
  if (!store) co_return;
  if (!page->ok()) {
    const auto& error = page->error();
    store->conversationsFetchState.send(ConversationsFetchState::errorFetching(backend::toError(error)));
    store->log("Could not load conversations: " + backend::readableDescription(error), telemetry::LogLevel::info);
    co_return;
  }
  auto& fetched = page->value();
  const std::size_t fetchedCount = fetched.conversations.size();

  const std::vector<Conversation> current = store->conversations.value();
  std::vector<Conversation> assembled = pinned ? std::move(*pinned) : current;
  for (auto& c : fetched.conversations) assembled.push_back(std::move(c));

  std::vector<Conversation> kept;
  for (const auto& c : current) {
    if (c.forceKeepConversation) kept.push_back(c);
  }
  if (!kept.empty()) {
    store->log("Keeping forceKeepConversations: " + describeKept(kept), telemetry::LogLevel::important);
  }
  // A kept conversation goes in front unless the assembled list already holds
  // that very entry (it does whenever the list was not replaced).
  std::vector<Conversation> front;
  for (auto& c : kept) {
    if (!hasLocalID(assembled, c.localID)) front.push_back(std::move(c));
  }
  assembled.insert(assembled.begin(), std::make_move_iterator(front.begin()), std::make_move_iterator(front.end()));

  ConversationsManager::sortConversationsByRecency(assembled);
  store->conversations.send(std::move(assembled));
  // A short page is the last one; so is a full page that names no next page
  // (asking with an empty token would start again at the first page).
  const bool last = fetchedCount < static_cast<std::size_t>(std::max(pageSize, 0)) ||
                    !fetched.nextPageToken || fetched.nextPageToken->empty();
  store->conversationsFetchState.send(last ? ConversationsFetchState::fetchedAll()
                                           : ConversationsFetchState::fetchedSome(fetched.nextPageToken));
}

runtime::Task<void> reloadFirstPage(std::weak_ptr<ConversationsManager> weak, int pageSize) {
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  if (auto store = weak.lock()) backend = store->backend();
  if (!backend) {
    if (auto store = weak.lock()) {
      store->conversationsFetchState.send(ConversationsFetchState::errorFetching(noBackendError()));
      store->log("Could not reload conversations: " + noBackendError().message(), telemetry::LogLevel::info);
    }
    co_return;
  }
  Page page = co_await backend->listConversations(pageSize, std::nullopt, std::nullopt);
  auto store = weak.lock();
  if (!store) co_return;
  if (!page.ok()) {
    const auto& error = page.error();
    store->conversationsFetchState.send(ConversationsFetchState::errorFetching(backend::toError(error)));
    store->log("Could not reload conversations: " + backend::readableDescription(error), telemetry::LogLevel::info);
    co_return;
  }

  std::vector<Conversation> fresh = std::move(page.value().conversations);
  const std::vector<Conversation> known = store->conversations.value();
  const std::string selected = store->selectedConversationLocalID.value();
  for (auto& entry : fresh) {
    auto twin = std::find_if(known.begin(), known.end(),
                             [&](const Conversation& c) { return c.conversationID == entry.conversationID; });
    if (twin == known.end()) continue;
    if (twin->localID == selected) {
      entry = *twin;  // the open conversation keeps its local state and title
    } else {
      entry.localID = twin->localID;
      entry.messageTree = twin->messageTree;
      entry.messages = twin->messages;
    }
  }
  // Later pages and unsent conversations stay. A force-kept conversation stays
  // even when the page holds its server copy, unless that copy already took
  // over its entry.
  const std::vector<Conversation> pageOnly = fresh;
  for (const auto& c : known) {
    if (c.forceKeepConversation) {
      if (!hasLocalID(pageOnly, c.localID)) fresh.push_back(c);
    } else if (!hasServerID(pageOnly, c.conversationID)) {
      fresh.push_back(c);
    }
  }
  ConversationsManager::sortConversationsByRecency(fresh);
  store->conversations.send(std::move(fresh));
}

runtime::Task<void> fetchNewest(std::weak_ptr<ConversationsManager> weak) {
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  if (auto store = weak.lock()) backend = store->backend();
  if (!backend) co_return;
  Page page = co_await backend->listConversations(1, std::nullopt, std::nullopt);
  auto store = weak.lock();
  if (!store || !page.ok() || page.value().conversations.empty()) co_return;

  Conversation newest = std::move(page.value().conversations.front());
  std::vector<Conversation> list = store->conversations.value();
  auto known = std::find_if(list.begin(), list.end(),
                            [&](const Conversation& c) { return c.conversationID == newest.conversationID; });
  if (known != list.end()) {
    newest.localID = known->localID;
    std::erase_if(list, [&](const Conversation& c) { return c.conversationID == newest.conversationID; });
  }
  list.insert(list.begin(), std::move(newest));
  ConversationsManager::sortConversationsByRecency(list);
  store->conversations.send(std::move(list));
}

// The list is cleared before the server is asked, and stays cleared when the
// request fails.
runtime::Task<Result<void>> deleteHistory(std::weak_ptr<ConversationsManager> weak) {
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  if (auto store = weak.lock()) {
    store->clearConversations();
    backend = store->backend();
  }
  if (!backend) co_return noBackendError();
  auto done = co_await backend->softDeleteAllConversations();
  if (!done.ok()) co_return backend::toError(done.error());
  co_return Result<void>();
}

}  // namespace

bool ConversationsManager::conversationRecencyOrder(const Conversation& a, const Conversation& b) {
  return models::conversationPrecedes(a, b);
}

void ConversationsManager::sortConversationsByRecency(std::vector<Conversation>& list) {
  std::stable_sort(list.begin(), list.end(), conversationRecencyOrder);
}

runtime::Task<void> ConversationsManager::fetchConversations(std::optional<std::string> pageToken, int pageSize,
                                                             bool pinnedFirst) {
  return fetchPage(weak_from_this(), std::move(pageToken), pageSize, pinnedFirst);
}

runtime::Task<void> ConversationsManager::reloadConversations(int pageSize) {
  return reloadFirstPage(weak_from_this(), pageSize);
}

runtime::Task<void> ConversationsManager::fetchNewestConversation() { return fetchNewest(weak_from_this()); }

void ConversationsManager::updateConversationTitle(const std::string& conversationID, const std::string& title) {
  loop().assertCurrent();
  std::vector<Conversation> list = conversations.value();
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const Conversation& c) { return c.conversationID == conversationID; });
  if (it != list.end()) it->title = title;
  conversations.send(std::move(list));
}

void ConversationsManager::removeConversation(const std::string& conversationID) {
  loop().assertCurrent();
  std::vector<Conversation> list = conversations.value();
  std::erase_if(list, [&](const Conversation& c) { return c.conversationID == conversationID; });
  conversations.send(std::move(list));
}

void ConversationsManager::clearConversations() {
  loop().assertCurrent();
  conversations.send({makeEmptyConversation()});
}

runtime::Task<Result<void>> ConversationsManager::softDeleteAllConversations() {
  return deleteHistory(weak_from_this());
}

}  // namespace zorb::chat
