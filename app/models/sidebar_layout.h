// SidebarLayout: the page of the main screen's pager that is shown: the
// chat (`none`), the history sidebar, the image page or the companions
// page. One type for every layer that asks the main screen for a page.
//
// A plain value; any thread.
#pragma once

namespace zorb::models {

enum class SidebarLayout { none, left, lumora, companions };

}  // namespace zorb::models
