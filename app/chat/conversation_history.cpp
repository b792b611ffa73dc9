#include "app/chat/conversation_history.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "api/backend/backend_error.h"
#include "api/backend/zorb_backend_protocol.h"
#include "app/chat/conversation_list.h"
#include "app/chat/store_context.h"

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

}  // namespace

ConversationHistory::ConversationHistory(std::shared_ptr<const StoreContext> context,
                                         std::shared_ptr<ConversationList> list)
    : context_(std::move(context)), list_(std::move(list)) {}

void ConversationHistory::failFetch(const std::string& what, const Error& error, const std::string& description) {
  fetchState_.send(ConversationsFetchState::errorFetching(error));
  context_->log("Could not " + what + " conversations: " + description, telemetry::LogLevel::info);
}

runtime::Task<void> ConversationHistory::fetchPage(std::weak_ptr<ConversationHistory> weak,
                                                   std::optional<std::string> pageToken, int pageSize,
                                                   bool pinnedFirst) {
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  if (auto history = weak.lock()) backend = history->context_->backend();
  if (!backend) {
    if (auto history = weak.lock()) history->failFetch("load", noBackendError(), noBackendError().message());
    co_return;
  }

  // The first page with pinned conversations first replaces the list (apart
  // from the conversations that must stay) by the pinned ones, then the first
  // unpinned page follows. A failed pinned request is dropped silently.
  std::optional<std::vector<Conversation>> pinned;
  std::optional<Page> page;
  if (!pageToken && pinnedFirst) {
    Page starred = co_await backend->conversations().listConversations(pageSize, std::nullopt, true);
    if (starred.ok()) pinned = std::move(starred.value().conversations);
    page.emplace(co_await backend->conversations().listConversations(pageSize, std::nullopt, false));
  } else {
    page.emplace(co_await backend->conversations().listConversations(pageSize, pageToken,
                                                     pinnedFirst ? std::optional<bool>(false) : std::nullopt));
  }

  auto history = weak.lock();
  if (!history) co_return;
  if (!page->ok()) {
    const auto& error = page->error();
    history->failFetch("load", backend::toError(error), backend::readableDescription(error));
    co_return;
  }
  auto& fetched = page->value();
  const std::size_t fetchedCount = fetched.conversations.size();

  const auto current = history->list_->conversations().value();
  std::vector<Conversation> assembled = pinned ? std::move(*pinned) : *current;
  // A page asked for twice, or one that overlaps the list after the server's
  // order moved, brings conversations the list already holds: each server id
  // is listed once, in the entry the list already has.
  std::size_t repeats = 0;
  for (auto& c : fetched.conversations) {
    if (c.conversationID && hasServerID(assembled, c.conversationID)) {
      ++repeats;
      continue;
    }
    assembled.push_back(std::move(c));
  }
  if (repeats > 0) {
    history->context_->log("Skipped " + std::to_string(repeats) + " conversations already listed",
                           telemetry::LogLevel::info);
  }

  // The open conversation keeps its local state when the list is replaced
  // by the pinned page: a turn sent into it while the page was on its way
  // (its server copy, if the page has one, knows nothing of it) stays, as
  // a reload of the first page keeps it.
  const std::string selected = history->list_->selectedConversationLocalID().value();
  auto open =
      std::find_if(current->begin(), current->end(), [&](const Conversation& c) { return c.localID == selected; });
  if (pinned && open != current->end() && !open->messages.empty() && !hasLocalID(assembled, open->localID)) {
    auto twin = open->conversationID
                    ? std::find_if(assembled.begin(), assembled.end(),
                                   [&](const Conversation& c) { return c.conversationID == open->conversationID; })
                    : assembled.end();
    if (twin != assembled.end()) {
      *twin = *open;
    } else {
      assembled.insert(assembled.begin(), *open);
    }
  }

  std::vector<Conversation> kept;
  for (const auto& c : *current) {
    if (c.forceKeepConversation) kept.push_back(c);
  }
  if (!kept.empty()) {
    history->context_->log("Keeping forceKeepConversations: " + describeKept(kept), telemetry::LogLevel::important);
  }
  // A kept conversation goes in front unless the assembled list already holds
  // that very entry (it does whenever the list was not replaced).
  std::vector<Conversation> front;
  for (auto& c : kept) {
    if (!hasLocalID(assembled, c.localID)) front.push_back(std::move(c));
  }
  assembled.insert(assembled.begin(), std::make_move_iterator(front.begin()), std::make_move_iterator(front.end()));

  ConversationList::sortConversationsByRecency(assembled);
  history->list_->replaceConversations(std::move(assembled));
  // A short page is the last one; so is a full page that names no next page
  // (asking with an empty token would start again at the first page).
  const bool last = fetchedCount < static_cast<std::size_t>(std::max(pageSize, 0)) ||
                    !fetched.nextPageToken || fetched.nextPageToken->empty();
  history->fetchState_.send(last ? ConversationsFetchState::fetchedAll()
                                 : ConversationsFetchState::fetchedSome(fetched.nextPageToken));
}

runtime::Task<void> ConversationHistory::reloadFirstPage(std::weak_ptr<ConversationHistory> weak, int pageSize) {
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  if (auto history = weak.lock()) backend = history->context_->backend();
  if (!backend) {
    if (auto history = weak.lock()) history->failFetch("reload", noBackendError(), noBackendError().message());
    co_return;
  }
  Page page = co_await backend->conversations().listConversations(pageSize, std::nullopt, std::nullopt);
  auto history = weak.lock();
  if (!history) co_return;
  if (!page.ok()) {
    const auto& error = page.error();
    history->failFetch("reload", backend::toError(error), backend::readableDescription(error));
    co_return;
  }

  std::vector<Conversation> fresh = std::move(page.value().conversations);
  const auto known = history->list_->conversations().value();
  const std::string selected = history->list_->selectedConversationLocalID().value();
  for (auto& entry : fresh) {
    auto twin = std::find_if(known->begin(), known->end(),
                             [&](const Conversation& c) { return c.conversationID == entry.conversationID; });
    if (twin == known->end()) continue;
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
  for (const auto& c : *known) {
    if (c.forceKeepConversation) {
      if (!hasLocalID(pageOnly, c.localID)) fresh.push_back(c);
    } else if (!hasServerID(pageOnly, c.conversationID)) {
      fresh.push_back(c);
    }
  }
  ConversationList::sortConversationsByRecency(fresh);
  history->list_->replaceConversations(std::move(fresh));
}

runtime::Task<void> ConversationHistory::fetchNewest(std::weak_ptr<ConversationHistory> weak) {
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  if (auto history = weak.lock()) backend = history->context_->backend();
  if (!backend) co_return;
  Page page = co_await backend->conversations().listConversations(1, std::nullopt, std::nullopt);
  auto history = weak.lock();
  if (!history || !page.ok() || page.value().conversations.empty()) co_return;

  Conversation newest = std::move(page.value().conversations.front());
  std::vector<Conversation> list = *history->list_->conversations().value();
  auto known = std::find_if(list.begin(), list.end(),
                            [&](const Conversation& c) { return c.conversationID == newest.conversationID; });
  if (known != list.end()) {
    newest.localID = known->localID;
    std::erase_if(list, [&](const Conversation& c) { return c.conversationID == newest.conversationID; });
  }
  list.insert(list.begin(), std::move(newest));
  ConversationList::sortConversationsByRecency(list);
  history->list_->replaceConversations(std::move(list));
}

// The list is cleared before the server is asked, and stays cleared when the
// request fails.
runtime::Task<Result<void>> ConversationHistory::deleteHistory(std::weak_ptr<ConversationHistory> weak) {
  std::shared_ptr<backend::ZorbBackendProtocol> backend;
  if (auto history = weak.lock()) {
    history->clearConversations();
    backend = history->context_->backend();
  }
  if (!backend) co_return noBackendError();
  auto done = co_await backend->conversations().softDeleteAllConversations();
  if (!done.ok()) co_return backend::toError(done.error());
  co_return Result<void>();
}

runtime::Task<void> ConversationHistory::fetchConversations(std::optional<std::string> pageToken, int pageSize,
                                                            bool pinnedFirst) {
  context_->assertOnLoop();
  return fetchPage(weak_from_this(), std::move(pageToken), pageSize, pinnedFirst);
}

runtime::Task<void> ConversationHistory::reloadConversations(int pageSize) {
  context_->assertOnLoop();
  return reloadFirstPage(weak_from_this(), pageSize);
}

runtime::Task<void> ConversationHistory::fetchNewestConversation() {
  context_->assertOnLoop();
  return fetchNewest(weak_from_this());
}

void ConversationHistory::restartPaging() {
  context_->assertOnLoop();
  fetchState_.send(ConversationsFetchState::startedFetching());
}

void ConversationHistory::updateConversationTitle(const std::string& conversationID, const std::string& title) {
  context_->assertOnLoop();
  std::vector<Conversation> list = *list_->conversations().value();
  auto it = std::find_if(list.begin(), list.end(),
                         [&](const Conversation& c) { return c.conversationID == conversationID; });
  if (it != list.end()) it->title = title;
  list_->replaceConversations(std::move(list));
}

void ConversationHistory::removeConversation(const std::string& conversationID) {
  context_->assertOnLoop();
  std::vector<Conversation> list = *list_->conversations().value();
  std::erase_if(list, [&](const Conversation& c) { return c.conversationID == conversationID; });
  list_->replaceConversations(std::move(list));
}

void ConversationHistory::clearConversations() {
  context_->assertOnLoop();
  list_->replaceConversations({context_->makeEmptyConversation()});
}

runtime::Task<Result<void>> ConversationHistory::softDeleteAllConversations() {
  context_->assertOnLoop();
  return deleteHistory(weak_from_this());
}

}  // namespace zorb::chat
