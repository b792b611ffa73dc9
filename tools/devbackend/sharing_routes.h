// The development backend's sharing and memory procedures of zorb_api.Chat:
// share links (a snapshot of the conversation up to the shared response,
// opened by anyone, counting views, listed and deleted by their owner), the
// owner's request to share a private conversation, and the memory summaries
// of conversations (forgotten on request; forgetting a conversation whose
// title holds "[fault:...]" fails with that fault, call_plan.h).
//
// Threading: handlers run on gRPC's threads; the stores have their own locks.
//
//   addSharingRoutes(router, store, who);
#pragma once

#include "tools/devbackend/caller.h"
#include "tools/devbackend/chat_store.h"

namespace zorb::devbackend {

void addSharingRoutes(CallRouter& router, ChatStore& chats, CallerResolver who);

}  // namespace zorb::devbackend
