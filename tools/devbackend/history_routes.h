// The development backend's soft deletion of conversations (zorb_api.Chat):
// deleting one or all of the caller's conversations hides them from the list
// and from every conversation procedure, listing the deleted ones, and
// restoring one.
//
// Threading: handlers run on gRPC's threads; the chat store has its own lock.
//
//   addHistoryRoutes(router, store, who);
#pragma once

#include "tools/devbackend/caller.h"
#include "tools/devbackend/chat_store.h"

namespace zorb::devbackend {

void addHistoryRoutes(CallRouter& router, ChatStore& chats, CallerResolver who);

}  // namespace zorb::devbackend
