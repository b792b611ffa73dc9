// SidebarPlaceholder: the conversation history page of the main screen
// until the sidebar is built: the titles of the listed conversations, newest
// first, under a "Chats" heading, following the conversation store.
//
// Stand-in: the sidebar's own controller replaces it through the main view
// controller's sidebar factory; it holds only what the main screen needs of
// the sidebar (a view that shows the history).
//
// Lives on the main loop.
//
//   auto sidebar = makeSidebarPlaceholder(mainViewModel);
#pragma once

#include <memory>

#include "app/shell/main/main_view_model.h"
#include "platform/ui/views/view_controller.h"

namespace zorb::shell {

std::shared_ptr<ui::ViewController> makeSidebarPlaceholder(const std::shared_ptr<MainViewModel>& mainViewModel);

}  // namespace zorb::shell
