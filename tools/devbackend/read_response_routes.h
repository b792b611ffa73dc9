// The development backend's read-aloud procedure of zorb_api.Chat:
// ReadResponse speaks the caller's stored reply with espeak-ng and streams it
// as signed 16-bit little-endian PCM at 24000 Hz, mono, in chunks of 100 ms
// sent 100 ms apart (the pace of a real synthesiser). An unknown response id
// (or one of another user) is not found. Faults come through the usual
// fault header, or as "[read-aloud:<fault>]" (call_plan.h) in the prompt the
// reply answers: "[read-aloud:stall@0]" holds the speech back,
// "[read-aloud:status:13:no voice@3]" fails after 300 ms of it.
//
// Threading: handlers run on gRPC's threads.
//
//   addReadResponseRoutes(router, store, who);
#pragma once

#include "tools/devbackend/caller.h"
#include "tools/devbackend/chat_store.h"

namespace zorb::devbackend {

void addReadResponseRoutes(CallRouter& router, ChatStore& chats, CallerResolver who);

}  // namespace zorb::devbackend
