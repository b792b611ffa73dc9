// The sidebar's states as fixed pictures for the render review and the
// picture tests: loading, the empty states (plain, failed, offline), a full
// history with companions and pins, search results, the active search bar,
// the rename and delete alerts and a row's context menu. The content is a
// sample history at a fixed date, so the pictures do not change from day to
// day.
//
// Declarative nodes; built on the main loop.
//
//   ui::Node screen = sidebarScreen(SidebarScreenState::list);
#pragma once

#include <string>
#include <vector>

#include "app/shell/sidebar/sidebar_view.h"
#include "app/ui/horizontal_pager_detent.h"
#include "platform/ui/declarative/node.h"
#include "platform/ui/testing/sample_screen.h"

namespace zorb::sidebar {

enum class SidebarScreenState {
  loading, empty, emptyError, emptyDisconnected, list, search, searchActive, renameAlert, deleteAlert, contextMenu
};

// The sample history: 40 conversations, a few starred, some with audio,
// two companion conversations.
std::vector<models::Conversation> sampleSidebarHistory();
// The content and look of a state.
SidebarContent sampleSidebarContent(SidebarScreenState state);
SidebarLook sampleSidebarLook(SidebarScreenState state);

// The state's sidebar as wide as its page of the main pager, at the
// screen's leading edge.
ui::Node sidebarScreen(SidebarScreenState state);
// The width of the sidebar's page of the main pager on `screen`.
double sidebarPageWidth(const appui::HorizontalPagerDetentResolutionContext& screen);

ui::Node sidebarLoadingScreen();
ui::Node sidebarEmptyScreen();
ui::Node sidebarEmptyDisconnectedScreen();
ui::Node sidebarListScreen();
ui::Node sidebarSearchScreen();
ui::Node sidebarSearchActiveScreen();
ui::Node sidebarRenameScreen();
ui::Node sidebarDeleteScreen();
ui::Node sidebarContextMenuScreen();

// This folder's review samples, in the order the review shows them.
std::vector<ui::SampleScreen> sidebarSampleScreens();

}  // namespace zorb::sidebar
