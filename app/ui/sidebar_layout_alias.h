// SidebarLayout: the page of the main screen's pager that is shown (the
// app-wide type, app/models/sidebar_layout.h).
//
// A plain value; any thread.
#pragma once

#include "app/models/sidebar_layout.h"

namespace zorb::appui {

using SidebarLayout = models::SidebarLayout;

}  // namespace zorb::appui
