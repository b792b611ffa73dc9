// SidebarsManager: which page of the main screen's pager is shown and how
// far the pager has moved towards the side pages. Other screens move the
// main screen only through it: they send a layout on `triggerDetentShown`
// (animated) or `triggerDetentShownWithoutAnimation`, or set
// `overrideMainDetentID` to ask for a main page once the pager rests; they
// read the page from `isSidebarShown` and the progress from the percent
// subjects.
//
// Lives on the main loop; one per main view model, a bulletin board without
// logic of its own.
//
//   sidebars.triggerDetentShown.send(appui::SidebarLayout::lumora);
//   sidebars.rightbarShownPercent.sink([](double r) { ... });  // 0 chat, 1 Lumora
#pragma once

#include <optional>

#include "app/chat/chat_screen_state.h"
#include "app/ui/horizontal_pager_detent.h"
#include "app/ui/sidebar_layout_alias.h"
#include "platform/runtime/current_value_subject.h"
#include "platform/runtime/passthrough_subject.h"

namespace zorb::shell {

// The page-curl transition while the user drags between pages: written by
// the main screen, read by its background and the chat screen.
struct PageCurlManager {
  runtime::CurrentValueSubject<bool> horizontalPagerIsDragging{false};
  runtime::CurrentValueSubject<bool> horizontalPagerIsDecelerating{false};
  runtime::CurrentValueSubject<double> pageCurlPercent{0};
  runtime::CurrentValueSubject<bool> allowPageAnimation{true};
  // The drag has passed the point at which letting go starts a new
  // conversation.
  runtime::CurrentValueSubject<bool> draggingPassedNewConversationThreshold{false};
};

// The chat layer sends its page requests on the base's `triggerDetentShown`.
struct SidebarsManager : chat::SidebarsManager {
  runtime::CurrentValueSubject<appui::SidebarLayout> isSidebarShown{appui::SidebarLayout::none};
  runtime::PassthroughSubject<appui::SidebarLayout> triggerDetentShownWithoutAnimation;
  // Shows (true) or hides the sidebar presented as a sheet.
  runtime::PassthroughSubject<bool> triggerSidebarShownInSheet;
  // A main page to show once the pager comes to rest; the main screen
  // clears it when it applies it.
  std::optional<appui::HorizontalPagerDetentID> overrideMainDetentID;
  runtime::CurrentValueSubject<bool> disableHorizontalPaging{false};
  // Laid out by the pager (0 without a sidebar page).
  double sidebarWidth = 10;
  runtime::CurrentValueSubject<double> sidebarShownPercent{0};
  runtime::CurrentValueSubject<double> leftbarShownPercent{0};
  runtime::CurrentValueSubject<double> rightbarShownPercent{0};
  PageCurlManager pageCurlManager;
};

// The pager page of a layout and back.
appui::HorizontalPagerDetentID detentForLayout(appui::SidebarLayout layout);
appui::SidebarLayout layoutForDetent(appui::HorizontalPagerDetentID detent);
// "none", "left", "lumora", "companions".
std::string_view layoutName(appui::SidebarLayout layout);

}  // namespace zorb::shell
