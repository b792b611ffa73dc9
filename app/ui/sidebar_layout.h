// SidebarLayout: the page of the main screen's pager that is shown.
//
// A plain value; any thread.
#pragma once

namespace zorb::appui {

enum class SidebarLayout { none, left, lumora, companions };

}  // namespace zorb::appui
