// SidebarController: the conversation sidebar's root. It follows the
// sign-in state, the store's list (throttled to one value a second, without
// companion conversations), its paging state and selection, refreshes the
// first page whenever the sidebar opens, and runs what the sidebar's rows
// and buttons do: open, pin, rename, delete, new conversation, tasks,
// settings, and the next page when the list's footer shows.
//
// The column coming into view (the sidebar opened, or dragged out from
// hidden) takes the store's list as it stands rather than waiting for the
// throttle: the throttle holds a change back for up to a second after the
// one before (a conversation just started, the first page fetched after
// sign-in), and a column opened meanwhile would show the older list (the
// empty state in place of the rows) under the finger about to tap a row.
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

#include <map>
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

// A companion tile's own state: whether it started a session, and the
// speech bubble's text once the tile changed it (unset: the teaser line).
struct CompanionTileState {
  bool isDownloading = false;
  bool showingProgress = false;  // as last worked out, to see the ring go away
  std::optional<std::optional<std::string>> lastMessage;
  friend bool operator==(const CompanionTileState&, const CompanionTileState&) = default;
};

// A companion tile as the strip draws it.
struct CompanionTile {
  SidebarCompanion companion;
  bool showsProgress = false;
  double progress = 0;
  bool readyDot = false;
  std::optional<std::string> bubble;  // none: no bubble
  friend bool operator==(const CompanionTile&, const CompanionTile&) = default;
};

// What the root keeps of the store and the session.
struct SidebarState {
  bool signedIn = false;
  // The store's list as the sidebar lists it (without companion
  // conversations); null until received.
  std::shared_ptr<const SidebarListing> conversations;
  chat::ConversationsFetchState fetchState = chat::ConversationsFetchState::startedFetching();
  std::optional<std::string> selectedLocalID;
  bool settingsPresented = false;
  // A keyboard other than the composer's is shown.
  bool keyboardPresented = false;
  // The signed-in user's profile, once fetched: the bottom bar's name.
  std::optional<models::UserProfile> profile;
  // The companion model's last download progress, and each tile's state.
  double companionProgress = 0;
  std::map<std::string, CompanionTileState> companionTiles;
  // The same listing object, not equal contents: a list the store hands
  // over becomes a new listing only when its rows show something else than
  // the one held's (the store publishes an equal list again after a refresh
  // that found nothing new, and a new list for each reply's chunk).
  friend bool operator==(const SidebarState&, const SidebarState&) = default;
};

// Everything the column draws, derived from the state and the view model.
struct SidebarContent {
  bool visible = false;  // signed in
  MainArea area = MainArea::loading;
  bool hasConversations = false;
  std::optional<SearchResults> search;
  std::string searchHeader;
  RowList rows;         // the history (eager search rows when `searchRows` is unset)
  LazyRows searchRows;  // the search results, made as the list shows them
  RowList pinned;       // empty while a search shows
  std::vector<SidebarCompanion> companions;
  bool companionSectionEnabled = false;  // gates, setting and companion model
  std::vector<CompanionTile> companionTiles;  // one per companion, in order
  bool companionsExpanded = true;             // the stored expansion flag
  // The clear space below the list while another keyboard is shown.
  std::optional<double> keyboardSpacer;
  bool tasksRowShown = false;
  bool debugButton = false;  // a custom environment, or staff with the debug gate
  std::optional<models::UserProfile> profile;  // none: "Guest"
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

  // Published on each change only, never again with the state it holds.
  const runtime::CurrentValuePublisher<SidebarState>& state() const { return state_; }
  SidebarViewModel& viewModel() const { return *viewModel_; }
  const SidebarHost& host() const { return *host_; }
  SidebarContent content(models::Date now, long utcOffsetSeconds) const;

  // The column's context menu opened or closed; the host hears of each change.
  void setContextMenuShown(bool shown);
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
  void openDebug();
  void toggleCompanionsExpanded();

  // ---- Companion tiles ----
  // The asset bundle version whose companions are ready to open.
  static constexpr const char* kCurrentAssetBundle = "f1cfb4d30";
  // A tap: starts a voice call with the companion and, once it started,
  // brings the companions page forward; an adult companion also has the
  // user's age asked for.
  void tapCompanion(const std::string& avatarID);
  // The tile's context menu: "Text Chat" (with a stored text conversation
  // and its gate on), then "Erase Conversation".
  std::vector<std::string> companionMenuItems(const std::string& avatarID) const;
  // "Text Chat": the text session, then the companions page in any case.
  void companionTextChat(const std::string& avatarID);
  // "Erase" in the erase alert.
  void eraseCompanionConversation(const std::string& avatarID);
  // Brings a page of the pager forward unless it is shown already.
  void showCompanionsPage(appui::SidebarLayout layout, appui::HorizontalPagerDetentID detent);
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
  // Lists `list` unless the listing held shows the same rows.
  void takeList(const chat::ConversationListSnapshot& list);
  void keep(runtime::TaskHandle<void> task);
  static runtime::Task<void> refreshOnOpen(std::weak_ptr<SidebarController> weak);
  static runtime::Task<void> companionSession(std::weak_ptr<SidebarController> weak, std::string avatarID, bool call);
  static runtime::Task<void> companionTap(std::weak_ptr<SidebarController> weak, std::string avatarID, bool adult);
  void setCompanionDownloading(const std::string& avatarID);
  // Works out each tile's ring again; a ring that went away shows "✅" in
  // the bubble for 1.5 s.
  void refreshCompanionRings(SidebarState& s);
  std::optional<SidebarCompanion> companion(const std::string& avatarID) const;
  static runtime::Task<void> fetchPage(std::weak_ptr<SidebarController> weak, std::optional<std::string> token,
                                       std::string key);

  std::shared_ptr<chat::ConversationsManager> store_;
  std::shared_ptr<SidebarViewModel> viewModel_;
  std::shared_ptr<SidebarHost> host_;
  bool contextMenuShown_ = false;
  runtime::CurrentValueSubject<SidebarState> state_{SidebarState{}};
  std::vector<runtime::Cancellable> cancellables_;
  std::vector<runtime::TaskHandle<void>> tasks_;
  std::set<std::string> requestedPages_;
  bool searchFocused_ = false;
  double shownPercent_ = 0;  // the column's last shown fraction
};

}  // namespace zorb::sidebar
