// The tasks screen and the task editor in fixed states, from managers
// seeded with sample lists and quotas (no server), for the screen gallery
// and the render tests.
//
// Built on the main loop; each call makes its own manager.
//
//   for (const TasksGalleryState& s : tasksGalleryStates()) render(s.content());
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/declarative/node.h"

namespace zorb::shell::tasks {

struct TasksGalleryState {
  const char* name;
  std::function<ui::Node()> content;
};

// loading, empty, list, archived-only, editor-new, editor-limit,
// editor-weekly, editor-monthly, editor-once.
const std::vector<TasksGalleryState>& tasksGalleryStates();

// The states as gallery screens: the tasks screen's states in one and the
// editor's in another are too tall, so each has its own.
ui::Node tasksListGalleryScreen();
ui::Node tasksEmptyGalleryScreen();
ui::Node taskEditorGalleryScreen();
ui::Node taskEditorLimitGalleryScreen();

}  // namespace zorb::shell::tasks
