// The development backend's scheduled tasks (zorb_api_v2.ZorbTasks) and saved
// system prompts (zorb_api_v2.SystemPromptRepository), kept in memory per
// user. Tasks are created active with their first schedule, updated in place,
// archived and brought back; the allowance is 10 tasks, 5 frequent (daily,
// weekday, weekly) and 5 occasional. Prompts list newest first.
//
// Threading: handlers run on gRPC's threads; the store has one lock.
//
//   addTaskRoutes(router, who);
#pragma once

#include "tools/devbackend/caller.h"

namespace zorb::devbackend {

void addTaskRoutes(CallRouter& router, CallerResolver who);

}  // namespace zorb::devbackend
