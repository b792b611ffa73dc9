// SidebarController: the conversation sidebar's root. It follows the
// sign-in state, the store's list (throttled to one value a second, without
// companion conversations), its paging state and selection, refreshes the
// first page whenever the sidebar opens, and runs what the sidebar's rows
// and buttons do: open, pin, rename, delete, new conversation, tasks,
// settings, and the next page when the list's footer shows.
//
// The next page is asked for once per page token: the footer may come into
// view many times while a page loads, and each request appends a page.
//
// Threading: lives on the store's main loop; every method is called there.
// Ownership: made by the main screen with its host; tasks and subscriptions
// hold it weakly and end with it.
//
//   auto sidebar = SidebarController::create(store, SidebarViewModel::create(store, backend), host);
//   sidebar->start();
//   auto content = sidebar->content(now, utcOffset);   // what the column shows
#pragma once

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/chat/conversations_manager.h"
#include "app/shell/sidebar/sidebar_host.h"
#include "app/shell/sidebar/sidebar_lists.h"
#include "app/shell/sidebar/sidebar_view_model.h"
#include "platform/runtime/cancellable.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/task_handle.h"

namespace zorb::sidebar {

// What the root keeps of the store and the session.
struct SidebarState {
  bool signedIn = false;
  // The store's list without companion conversations; none until received.
  std::optional<std::vector<models::Conversation>> conversations;
  chat::ConversationsFetchState fetchState = chat::ConversationsFetchState::startedFetching();
  std::optional<std::string> selectedLocalID;
  bool settingsPresented = false;
};

// Everything the column draws, derived from the state and the view model.
struct SidebarContent {
  bool visible = false;  // signed in
  MainArea area = MainArea::loading;
  bool hasConversations = false;
  std::optional<SearchResults> search;
  std::string searchHeader;
  std::vector<ConversationRow> rows;    // the history (eager search rows when `searchRows` is unset)
  LazyRows searchRows;                  // the search results, made as the list shows them
  std::vector<ConversationRow> pinned;  // empty while a search shows
  std::vector<SidebarCompanion> companions;
  bool companionSectionEnabled = false;  // gates, setting and companion model
  bool tasksRowShown = false;
  bool debugButton = false;  // a custom environment, or staff with the debug gate
  bool pagingFooterShown = false;
  bool loadingSpinnerShown = false;
  chat::ConversationsFetchState fetchState = chat::ConversationsFetchState::startedFetching();
};

class SidebarController : public std::enable_shared_from_this<SidebarController> {
 public:
  static constexpr int kRefreshPageSize = 20;
  static constexpr int kNextPageSize = 50;

  static std::shared_ptr<SidebarController> create(std::shared_ptr<chat::ConversationsManager> store,
                                                   std::shared_ptr<SidebarViewModel> viewModel,
                                                   std::shared_ptr<SidebarHost> host);
  ~SidebarController();

  // Subscribes to the store and the host.
  void start();

  const runtime::CurrentValuePublisher<SidebarState>& state() const { return state_; }
  SidebarViewModel& viewModel() const { return *viewModel_; }
  SidebarContent content(models::Date now, long utcOffsetSeconds) const;

  // The list's footer came into view: asks for the next page once per token.
  void loadNextPage();
  // Pull-to-refresh and the first-page spinner: the first page again,
  // lasting at least a second.
  runtime::Task<void> reload();

  // ---- Rows ----
  void openConversation(const ConversationRow& row);
  // Pins or unpins 0.3 s after the menu closed.
  void togglePin(const ConversationRow& row);
  void rename(const ConversationRow& row, std::string text);
  // After the delete alert's "Delete": leaves the conversation first when
  // it is the open one.
  void confirmDeletion(const ConversationRow& row);
  // The context menu's item titles for a row.
  std::vector<std::string> menuItems(const ConversationRow& row) const;

  // ---- Buttons ----
  void newConversation();
  void openTasks();
  void openSettings();
  void toggleCompanionsExpanded();
  // The empty state's button: "Retry" checks the session again (2 retries
  // through the host), "Chat with Zorb" closes the sidebar.
  void emptyStateButton(bool retries);

  // ---- Search bar ----
  // Whether the bar is in use: focused, or holding text (spaces count).
  bool searchBarActive() const { return searchFocused_ || !viewModel_->searchText().value().empty(); }
  bool searchFocused() const { return searchFocused_; }
  void focusSearch() { searchFocused_ = true; }
  // The clear button: focuses the field, drops the results and the text.
  void clearSearch();
  // "Cancel": a haptic, unfocuses, drops the results and the text.
  void cancelSearch();
  // The close button: a haptic, then closes the sidebar; text and focus stay.
  void dismissSidebar();

 private:
  SidebarController(std::shared_ptr<chat::ConversationsManager> store, std::shared_ptr<SidebarViewModel> viewModel,
                    std::shared_ptr<SidebarHost> host);
  void update(const std::function<void(SidebarState&)>& change);
  void keep(runtime::TaskHandle<void> task);
  static runtime::Task<void> refreshOnOpen(std::weak_ptr<SidebarController> weak);
  static runtime::Task<void> fetchPage(std::weak_ptr<SidebarController> weak, std::optional<std::string> token,
                                       std::string key);

  std::shared_ptr<chat::ConversationsManager> store_;
  std::shared_ptr<SidebarViewModel> viewModel_;
  std::shared_ptr<SidebarHost> host_;
  runtime::CurrentValueSubject<SidebarState> state_{SidebarState{}};
  std::vector<runtime::Cancellable> cancellables_;
  std::vector<runtime::TaskHandle<void>> tasks_;
  std::set<std::string> requestedPages_;
  bool searchFocused_ = false;
};

}  // namespace zorb::sidebar
