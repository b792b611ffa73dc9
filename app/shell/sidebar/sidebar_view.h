// SidebarView: the conversation history column drawn from a SidebarContent:
// the top bar with the search field, the scrolling list (new conversation,
// tasks, companions strip, pinned section, "Conversations" header, history
// or search results, paging footer), the empty state and the bottom bar
// with the user's name and the settings button.
//
// Only the rows near the visible part of the list are built: the history
// can hold thousands of conversations, and a row is laid out only when it
// could be on screen (`visibleRowRange`); the rest is a spacer of their
// estimated height.
//
// Declarative nodes; built on the main loop.
//
//   ui::Node column = SidebarView(controller->content(now, offset), look, actions);
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "app/shell/sidebar/sidebar_controller.h"
#include "platform/ui/declarative/node.h"

namespace zorb::sidebar {

// The view state the column keeps itself (focus, alerts, expansion) and the
// values it reads from the user manager and the sidebars manager.
struct SidebarLook {
  std::string searchText;
  bool searchFocused = false;
  std::optional<models::UserProfile> profile;
  bool debugButton = false;
  bool accessibilityTextSize = false;
  double sidebarShownPercent = 1;
  bool companionsExpanded = true;
  bool pinnedExpanded = true;
  bool showHeaderBackground = false;
  std::optional<backend::RecoverableAuthState> authStatus;
  // A row's local id whose rename alert, delete confirmation or context
  // menu is open.
  std::optional<std::string> renameAlertFor;
  std::optional<std::string> deleteAlertFor;
  std::optional<std::string> contextMenuFor;
  std::vector<std::string> contextMenuItems;
  // Where the row of the open context menu lies, in the sidebar's own
  // coordinates: it lifts in place there, with its menu below it, as the
  // system lifts a context menu's view; centred when unknown.
  std::optional<ui::Rect> contextMenuRowFrame;
  // A companion tile whose context menu or erase alert is open.
  std::optional<std::string> companionMenuFor;
  std::vector<std::string> companionMenuItems;
  std::optional<std::string> eraseAlertFor;
  // The list's scroll offset and the viewport's height, for building rows.
  double scrollOffset = 0;
  double viewportHeight = 1400;
  // Drawn on a screen of its own: the column this wide at the leading
  // edge (as the main pager's page holds it); an open alert or context
  // menu dims the whole screen, the alert centred on it and the menu over
  // the column.
  std::optional<double> pageWidth;
  // A picture of the column: an open alert is drawn over it as a card, as
  // the system shows it. In the app the system presents the rows' alerts
  // itself, over the whole window, and the column draws none.
  bool drawsAlerts = false;
};

// How dark the screen is under an open alert or context menu.
inline constexpr double kContextMenuDimming = 0.35;

struct SidebarActions {
  std::function<void(const ConversationRow&)> open;
  std::function<void(const ConversationRow&)> showMenu;
  // An item of a row's open context menu was chosen (its title).
  std::function<void(const ConversationRow&, const std::string&)> menuItem;
  std::function<void(const ConversationRow&, std::string)> rename;
  std::function<void(const ConversationRow&)> confirmDelete;
  std::function<void()> newConversation;
  std::function<void()> tasks;
  std::function<void()> settings;
  std::function<void()> debug;
  std::function<void()> dismiss;
  std::function<void()> loadNextPage;
  std::function<void(std::string)> searchTextChanged;
  std::function<void()> clearSearch;
  std::function<void()> cancelSearch;
  std::function<void()> retry;
  std::function<void(const std::string&)> companionTapped;
  // A long press on a companion tile, an item of its menu, and "Erase" in
  // its erase alert.
  std::function<void(const std::string&)> companionMenu;
  std::function<void(const std::string&, const std::string&)> companionMenuItem;
  std::function<void(const std::string&)> confirmErase;
  std::function<void()> cancelErase;
  std::function<void()> toggleCompanions;
  std::function<void()> togglePinned;
};

// Rows a list shows built between `first` and `last` (exclusive).
struct RowRange {
  std::size_t first = 0;
  std::size_t last = 0;
};
inline constexpr double kEstimatedRowHeight = 64;
// The rows that may be on screen for the offset and height, with a screen's
// worth of rows more on either side.
RowRange visibleRowRange(std::size_t count, double scrollOffset, double viewportHeight,
                         double rowHeight = kEstimatedRowHeight);

ui::Node SidebarView(const SidebarContent& content, const SidebarLook& look, const SidebarActions& actions = {});

// The live column: follows the controller's state and the search results,
// keeps the open menu and alerts as view state, and sends every action to
// the controller. The main screen hosts it in its sidebar container, where
// it fades in as the sidebar is dragged out; out of it (`isInSidebar`
// false: the chat page's sidebar sheet) it shows in full.
ui::Node SidebarRoot(std::shared_ptr<SidebarController> controller, std::function<models::Date()> now,
                     long utcOffsetSeconds, bool isInSidebar = true);

// Parts, for the gallery and tests.
ui::Node SidebarSectionHeaderView(const std::string& label);
ui::Node SidebarEmptyStateView(const EmptyStateContent& content, const SidebarActions& actions);
ui::Node SidebarConversationRow(const ConversationRow& row, const SidebarActions& actions);
ui::Node SidebarSearchBar(const SidebarLook& look, bool hasVisibleConversations, const SidebarActions& actions);

}  // namespace zorb::sidebar
