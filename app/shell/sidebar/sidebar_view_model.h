// SidebarViewModel: the state the conversation sidebar's views share, and
// the few operations that change conversations from the sidebar.
//
//  - the search text, the results of the last server search and the task
//    that runs it. Every change of the text that settles for 0.5 s searches
//    again; emptying the text cancels the search and drops the results at
//    once. A search only touches its own task handle, and its results are
//    shown only while its text is still the field's, so an older search can
//    neither cancel nor cover a newer one.
//  - the scroll-indicator visibility and the top bar's frame, which the list
//    and the top bar exchange;
//  - the task that opens the conversation last picked in the list;
//  - delete and rename: at once in the conversation store, then on the
//    server. When the server refuses, the store gets the conversation (or
//    its title) back and `notices()` says so, so the user never believes a
//    conversation gone that the next refresh brings back.
//
// Threading: lives on the main loop of the conversation store; every method
// is called there. Search, delete and rename tasks run there too.
// Ownership: made by the sidebar (one per sidebar on screen); its tasks and
// subscriptions hold it weakly and end with it.
//
//   auto model = SidebarViewModel::create(store, backend);
//   model->setSearchText("trip");        // searches 0.5 s later
//   model->deleteConversation("c-12");   // gone from the list at once
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/chat/conversations_manager.h"
#include "app/models/conversation.h"
#include "app/shell/sidebar/sidebar_backend.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"
#include "platform/runtime/task_handle.h"
#include "platform/ui/core/rect.h"

namespace zorb::sidebar {

// The results of one finished search.
struct SearchResults {
  std::string query;  // the text exactly as it stood in the field
  // The server's order; shared, never changed once published.
  std::shared_ptr<const std::vector<models::Conversation>> conversations =
      std::make_shared<const std::vector<models::Conversation>>();
};

enum class ScrollIndicatorVisibility { automatic, never };

class SidebarViewModel : public std::enable_shared_from_this<SidebarViewModel> {
 public:
  static constexpr double innerHorizontalPadding = 12;
  static constexpr double outerHorizontalPadding = 8;
  static constexpr std::chrono::milliseconds kSearchDebounce{500};

  static std::shared_ptr<SidebarViewModel> create(std::shared_ptr<chat::ConversationsManager> store,
                                                  std::shared_ptr<SidebarBackend> backend);
  ~SidebarViewModel();

  SidebarViewModel(const SidebarViewModel&) = delete;
  SidebarViewModel& operator=(const SidebarViewModel&) = delete;

  chat::ConversationsManager& conversationsManager() const { return *store_; }

  // ---- Search ----
  // The text is published when it changes; the same text again neither
  // publishes nor starts the debounce over.
  const runtime::CurrentValuePublisher<std::string>& searchText() const { return searchText_; }
  void setSearchText(std::string text);
  // Published once per change: new results, or none after some; dropping
  // results that are not there publishes nothing.
  const runtime::CurrentValuePublisher<std::optional<SearchResults>>& searchResults() const { return searchResults_; }
  // The search bar's clear and cancel actions drop the results at once.
  void clearSearchResults() { dropSearchResults(); }
  // A non-empty text searches; an empty one drops the results.
  void updateSearch(const std::string& text);
  // Cancels the running search and starts one for `text`.
  void searchConversations(const std::string& text);
  // Whether a search task is held (running or finished).
  bool hasSearchTask() const { return searchTask_.isValid(); }
  // How many searches have started; for tests and the command line.
  std::uint64_t searchesStarted() const { return searchGeneration_; }

  // ---- Shared view state ----
  const runtime::CurrentValueSubject<ScrollIndicatorVisibility>& scrollIndicatorVisibility() const {
    return scrollIndicatorVisibility_;
  }
  const runtime::CurrentValueSubject<ui::Rect>& topBarFrame() const { return topBarFrame_; }
  // The task opening the conversation last picked; replacing it cancels
  // the previous one.
  void setLoadConversationTask(runtime::TaskHandle<void> task) { loadConversationTask_ = std::move(task); }
  void cancelLoadConversationTask() { loadConversationTask_ = {}; }
  bool hasLoadConversationTask() const { return loadConversationTask_.isValid(); }

  // ---- Changing conversations ----
  // Removes every listed conversation with this server id, then soft-deletes
  // it on the server; a refusal records "delete_convos_error", logs, puts
  // the conversations back and sends a notice.
  runtime::Task<void> deleteConversation(std::string conversationID);
  // Retitles the conversation in the store, then on the server; a refusal
  // logs, restores the previous title and sends a notice.
  runtime::Task<void> renameConversation(std::string conversationID, std::string title);
  // Texts for the user about a change the server refused.
  const runtime::Publisher<std::string>& notices() const { return notices_; }

 private:
  SidebarViewModel(std::shared_ptr<chat::ConversationsManager> store, std::shared_ptr<SidebarBackend> backend);
  void subscribe();
  void dropSearchResults();
  static runtime::Task<void> runSearch(std::weak_ptr<SidebarViewModel> weak, std::shared_ptr<SidebarBackend> backend,
                                       std::string text, std::uint64_t generation);

  std::shared_ptr<chat::ConversationsManager> store_;
  std::shared_ptr<SidebarBackend> backend_;
  runtime::CurrentValueSubject<std::string> searchText_{std::string()};
  runtime::CurrentValueSubject<std::optional<SearchResults>> searchResults_{std::nullopt};
  runtime::TaskHandle<void> searchTask_;
  std::uint64_t searchGeneration_ = 0;
  runtime::CurrentValueSubject<ScrollIndicatorVisibility> scrollIndicatorVisibility_{
      ScrollIndicatorVisibility::automatic};
  runtime::CurrentValueSubject<ui::Rect> topBarFrame_{ui::Rect{}};
  std::vector<runtime::Cancellable> cancellables_;
  runtime::TaskHandle<void> loadConversationTask_;
  runtime::PassthroughSubject<std::string> notices_;
};

}  // namespace zorb::sidebar
