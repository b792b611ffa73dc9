// The development backend's typeahead suggestions and code runs of
// zorb_api.Chat. Suggestions complete the typed text ("answer" first when
// answers are asked for). Code is never run: a LaTeX document "compiles" to a
// placeholder PDF address, any other language fails as a run (the call
// itself succeeds).
//
// Threading: handlers run on gRPC's threads; no shared state.
//
//   addAssistantToolRoutes(router, who);
#pragma once

#include "tools/devbackend/caller.h"

namespace zorb::devbackend {

void addAssistantToolRoutes(CallRouter& router, CallerResolver who);

}  // namespace zorb::devbackend
