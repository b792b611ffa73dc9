// The development backend's image feed (zorb_api.Media) and companion
// sessions (zorb_api.Avatars), in memory. Posts are public to every caller;
// the liked listing holds the caller's likes; a cursor is the position of the
// next post. A companion session ended with a conversation id records that
// conversation for the caller.
//
// Threading: handlers run on gRPC's threads; the store has one lock.
//
//   addMediaRoutes(router, who);
#pragma once

#include "tools/devbackend/caller.h"

namespace zorb::devbackend {

void addMediaRoutes(CallRouter& router, CallerResolver who);

}  // namespace zorb::devbackend
