// DeletedConversationsView: the "Recently Deleted" settings page: the
// conversations the server keeps soft-deleted, each of which the user may
// restore or delete for good. It loads the list when it comes into view
// and again after every restore or delete, keeping the list on screen
// while a reload runs; a failed restore says so in an alert.
//
// Declarative node; built and run on the main loop; its calls run as tasks
// on `loop`.
//
//   Node page = DeletedConversationsView({.loop = &loop, .backend = backendOf});
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "api/backend/zorb_backend_protocol.h"
#include "platform/runtime/main_loop.h"
#include "platform/ui/declarative/node.h"

namespace zorb::shell::settings {

struct DeletedConversationsServices {
  runtime::MainLoop* loop = nullptr;
  std::function<std::shared_ptr<backend::ZorbBackendProtocol>()> backend;
  // Reloads the main conversation list (20 conversations) after a restore;
  // unset while there is no conversation store.
  std::function<runtime::Task<void>()> reloadConversations;
  // The user's offset from UTC for the dates shown.
  long utcOffsetSeconds = 0;
};

ui::Node DeletedConversationsView(std::shared_ptr<const DeletedConversationsServices> services);

// The title as a row shows it: without leading and trailing "*".
std::string deletedConversationTitle(const std::string& title);

}  // namespace zorb::shell::settings
