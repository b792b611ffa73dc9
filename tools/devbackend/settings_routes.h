// The development backend's settings service (zorb_api.Settings): each user's
// settings (a switch the user never set stays absent), push tokens of iOS and
// Android devices, and issue reports, kept in memory.
//
// Threading: handlers run on gRPC's threads; the store has one lock.
//
//   addSettingsRoutes(router, who);
#pragma once

#include "tools/devbackend/caller.h"

namespace zorb::devbackend {

void addSettingsRoutes(CallRouter& router, CallerResolver who);

}  // namespace zorb::devbackend
