// The development backend's sharing and memory procedures of zorb_api.Chat:
// share links (a snapshot of the conversation up to the shared response,
// opened by anyone, counting views, listed and deleted by their owner), the
// copy of a shared conversation into the caller's account (its generated
// pictures under the copy's own addresses, its attached files copied into the
// caller's files, so the new owner may fetch them all), the
// owner's request to share a private conversation, and the memory summaries
// of conversations (forgotten on request; forgetting a conversation whose
// title holds "[fault:...]" fails with that fault, call_plan.h).
//
// Threading: handlers run on gRPC's threads; the stores have their own locks.
//
//   addSharingRoutes(router, store, files, who);
#pragma once

#include "tools/devbackend/caller.h"
#include "tools/devbackend/chat_store.h"
#include "tools/devbackend/file_store.h"

namespace zorb::devbackend {

void addSharingRoutes(CallRouter& router, ChatStore& chats, FileStore& files, CallerResolver who);

}  // namespace zorb::devbackend
