// The development backend's scheduled tasks (zorb_api_v2.ZorbTasks) and saved
// system prompts (zorb_api_v2.SystemPromptRepository), per user, in the
// backend's task store (kept across runs with the rest of its state). Tasks
// are created active with their first schedule, updated in place, archived
// and brought back; the allowance is 10 tasks, 5 frequent (daily, weekday,
// weekly) and 5 occasional. Prompts list newest first.
//
// Threading: handlers run on gRPC's threads; the store has one lock.
//
//   addTaskRoutes(router, tasks, who);
#pragma once

#include "tools/devbackend/caller.h"
#include "tools/devbackend/task_store.h"

namespace zorb::devbackend {

void addTaskRoutes(CallRouter& router, TaskStore& tasks, CallerResolver who);

}  // namespace zorb::devbackend
