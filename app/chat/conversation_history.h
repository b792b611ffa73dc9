// ConversationHistory: the history list's paging from the server and the
// edits the screens make to it by server id.
//
// Pages come from the remote procedure `list_conversations`: a page is
// appended to the list (`fetchConversations`), the first page refreshed and
// merged in (`reloadConversations`), or the newest conversation brought to
// the head (`fetchNewestConversation`); the merged list is put in the list's
// one order (ConversationList::sortConversationsByRecency). The paging state
// the sidebar follows is `conversationsFetchState()`. Failures are absorbed:
// they set `errorFetching` (and log a line) or are dropped, as each
// operation says.
//
// Threading: lives on the main loop; requests run in tasks there that hold
// it weakly: after each wait it is looked up again and nothing happens once
// it is gone. Every result is merged into the list current when the reply
// arrives, so edits made while a request was in flight are kept.
// Ownership: a part of the conversation store.
//
//   co_await store.history().fetchConversations(std::nullopt, 20, /*pinnedFirst=*/false);
//   store.history().updateConversationTitle(conversationID, "Trip");
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/chat/conversations_fetch_state.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/result.h"
#include "platform/runtime/task.h"

namespace zorb::chat {

class ConversationList;
class StoreContext;

class ConversationHistory : public std::enable_shared_from_this<ConversationHistory> {
 public:
  ConversationHistory(std::shared_ptr<const StoreContext> context, std::shared_ptr<ConversationList> list);

  ConversationHistory(const ConversationHistory&) = delete;
  ConversationHistory& operator=(const ConversationHistory&) = delete;

  // How far the history has been paged; `startedFetching` at first.
  const runtime::CurrentValuePublisher<ConversationsFetchState>& conversationsFetchState() const {
    return fetchState_;
  }

  // Appends one page of the history (the first page when `pageToken` is
  // none) to the list and moves `conversationsFetchState`: `fetchedAll` after
  // a page shorter than `pageSize` or one that names no next page,
  // `fetchedSome` with the next token otherwise, `errorFetching` (list
  // untouched) on failure. With `pinnedFirst` the first page replaces the
  // list by the pinned conversations followed by the first unpinned page;
  // force-kept conversations always stay. A fetched conversation whose
  // server id the list already holds is skipped, so a page asked for twice
  // is listed once.
  runtime::Task<void> fetchConversations(std::optional<std::string> pageToken, int pageSize, bool pinnedFirst);
  // Refreshes the first page and merges it into the list: known conversations
  // keep their local id and loaded messages (the selected one stays as it is),
  // conversations of later pages and unsent ones stay. Sets `errorFetching`
  // only on failure.
  runtime::Task<void> reloadConversations(int pageSize);
  // Puts the server's newest conversation first, taking over the local id of
  // its listed copy (whose loaded messages are dropped). Failures change
  // nothing.
  runtime::Task<void> fetchNewestConversation();
  // Back to `startedFetching`: the history is paged again from the start.
  void restartPaging();

  // Renames the first listed conversation with this server id and publishes
  // the list (also when none matches).
  void updateConversationTitle(const std::string& conversationID, const std::string& title);
  // Removes every listed conversation with this server id.
  void removeConversation(const std::string& conversationID);
  // Replaces the list by one fresh empty conversation.
  void clearConversations();
  // Clears the list, then asks the server to delete the whole history; the
  // request's failure is returned and the list stays cleared.
  runtime::Task<Result<void>> softDeleteAllConversations();

 private:
  static runtime::Task<void> fetchPage(std::weak_ptr<ConversationHistory> weak, std::optional<std::string> pageToken,
                                       int pageSize, bool pinnedFirst);
  static runtime::Task<void> reloadFirstPage(std::weak_ptr<ConversationHistory> weak, int pageSize);
  static runtime::Task<void> fetchNewest(std::weak_ptr<ConversationHistory> weak);
  static runtime::Task<Result<void>> deleteHistory(std::weak_ptr<ConversationHistory> weak);
  void failFetch(const std::string& what, const Error& error, const std::string& description);

  std::shared_ptr<const StoreContext> context_;
  std::shared_ptr<ConversationList> list_;
  runtime::CurrentValueSubject<ConversationsFetchState> fetchState_{ConversationsFetchState::startedFetching()};
};

}  // namespace zorb::chat
