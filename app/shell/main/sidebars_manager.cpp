/*
 * Maps pager pages to sidebar layouts, back again, and layouts to names through plain switches.
 * The two page mappings are inverses, with the chat paired to `none`, so a page taken to a layout
 * and back is unchanged; a new page needs a case in both.
 */
#include "app/shell/main/sidebars_manager.h"

namespace zorb::shell {

using appui::HorizontalPagerDetentID;
using appui::SidebarLayout;

HorizontalPagerDetentID detentForLayout(SidebarLayout layout) {
  switch (layout) {
    case SidebarLayout::none: return HorizontalPagerDetentID::mainChat;
    case SidebarLayout::left: return HorizontalPagerDetentID::leftSidebar;
    case SidebarLayout::lumora: return HorizontalPagerDetentID::lumora;
    case SidebarLayout::companions: return HorizontalPagerDetentID::companions;
  }
  return HorizontalPagerDetentID::mainChat;
}

SidebarLayout layoutForDetent(HorizontalPagerDetentID detent) {
  switch (detent) {
    case HorizontalPagerDetentID::leftSidebar: return SidebarLayout::left;
    case HorizontalPagerDetentID::mainChat: return SidebarLayout::none;
    case HorizontalPagerDetentID::lumora: return SidebarLayout::lumora;
    case HorizontalPagerDetentID::companions: return SidebarLayout::companions;
  }
  return SidebarLayout::none;
}

// The view points at string literals, so it stays valid for the whole run of the program.
std::string_view layoutName(SidebarLayout layout) {
  switch (layout) {
    case SidebarLayout::none: return "none";
    case SidebarLayout::left: return "left";
    case SidebarLayout::lumora: return "lumora";
    case SidebarLayout::companions: return "companions";
  }
  return "none";
}

}  // namespace zorb::shell
