// The development backend's conversation batch (zorb_api.Chat
// GetConversations): the caller's live conversations among the asked ids, in
// the order asked, each once; unknown, foreign and deleted ids are left out.
//
// Threading: handlers run on gRPC's threads; the chat store has its own lock.
//
//   addConversationBatchRoutes(router, store, who);
#pragma once

#include "tools/devbackend/caller.h"
#include "tools/devbackend/chat_store.h"

namespace zorb::devbackend {

void addConversationBatchRoutes(CallRouter& router, ChatStore& chats, CallerResolver who);

}  // namespace zorb::devbackend
