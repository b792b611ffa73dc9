// The development backend's image feed (zorb_api.Media) and companion
// sessions (zorb_api.Avatars), in memory. Posts are public to every caller;
// the liked listing holds the caller's likes; a cursor is the position of the
// next post. A companion session ended with a conversation id records that
// conversation for the caller.
//
// Threading: handlers run on gRPC's threads; the store has one lock.
//
//   auto seed = addMediaRoutes(router, who);
//   seed({{false, "http://127.0.0.1:8080/lumora/public/1.png"}});
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/devbackend/caller.h"
#include "tools/devbackend/seeded_media_post.h"

namespace zorb::devbackend {

// Adds the routes; the returned function seeds public posts (by no user,
// older than any later post) into the same store.
std::function<void(const std::vector<SeededMediaPost>&)> addMediaRoutes(CallRouter& router, CallerResolver who);

}  // namespace zorb::devbackend
